#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// The settings of the single `config` row that the settings window edits. `folio` is the
// last folio given out: a new invoice takes folio + 1. `passEmail` is plain text here; it is
// stored encrypted.
struct TConfig {
    QString serie;
    uint32_t folio;
    bool isTicketPdf;
    QString ticketPrinter;
    uint8_t ticketCharsCount;
    bool isTicketDescriptionLines;
    QString sender;
    QString email;
    QString passEmail;
    QString host;
    int port;
    bool isSsl;

    TConfig(const QString &serie, uint32_t folio, bool isTicketPdf, const QString &ticketPrinter,
            uint8_t ticketCharsCount, bool isTicketDescriptionLines, const QString &sender, const QString &email,
            const QString &passEmail, const QString &host, int port, bool isSsl);
};

// Throws DbKeyNotFound without a settings row, DbConversionError for a NULL column.
std::shared_ptr<TConfig> GetConfig();
// An empty passEmail keeps the stored password.
bool UpdateConfig(const TConfig &config);
// Raises the stored folio by one, after a new invoice has been inserted.
bool IncFolio();
