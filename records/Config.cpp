/*
 * Reads and writes the settings kept in the config table. GetConfig turns the row's columns into a
 * TConfig, checking that the ticket width fits a byte and decrypting the e-mail password.
 * UpdateConfig writes every setting and then the encrypted password inside one TransactionScope,
 * so a failed step leaves nothing half saved. IncFolio moves the folio counter on by one in SQL.
 */
#include "records/Config.h"

#include "storage/Global.h"
#include "storage/Secrets.h"
#include "storage/database.h"

TConfig::TConfig(const QString &serie, uint32_t folio, bool isTicketPdf, const QString &ticketPrinter,
                 uint8_t ticketCharsCount, bool isTicketDescriptionLines, const QString &sender, const QString &email,
                 const QString &passEmail, const QString &host, int port, bool isSsl)
    : serie(serie), folio(folio), isTicketPdf(isTicketPdf), ticketPrinter(ticketPrinter),
      ticketCharsCount(ticketCharsCount), isTicketDescriptionLines(isTicketDescriptionLines), sender(sender),
      email(email), passEmail(passEmail), host(host), port(port), isSsl(isSsl) {}

std::shared_ptr<TConfig> GetConfig() {
    // A missing row is not tested for here; the folio read just below is then the first call to
    // throw.
    const TQueryRow r = QueryRow(QStringLiteral("SELECT * FROM config"));
    const uint32_t folio = r.toUInt32(QStringLiteral("folio"));
    const bool isTicketPdf = r.toBool(QStringLiteral("isTicketPdf"));
    const QString ticketPrinter = r.toText(QStringLiteral("ticketPrinter"));
    const int charsCount = r.toInt(QStringLiteral("ticketCharsCount"));
    // The column is read as int and range-checked before the narrowing cast below, since
    // uint8_t(300) would silently become 44.
    if (charsCount < 0 || charsCount > 255)
        throw DbConversionError("value of ticketCharsCount is not a byte");
    const bool isTicketDescriptionLines = r.toBool(QStringLiteral("isTicketDescriptionLines"));
    const QString sender = r.toText(QStringLiteral("sender"));
    const QString email = r.toText(QStringLiteral("email"));
    const QString passEmail = DecryptSecret(r.toText(QStringLiteral("passEmail")));
    const QString host = r.toText(QStringLiteral("host"));
    const int port = r.toInt(QStringLiteral("port"));
    const bool isSsl = r.toBool(QStringLiteral("isSsl"));
    return std::make_shared<TConfig>(r.toText(QStringLiteral("serie")), folio, isTicketPdf, ticketPrinter,
                                     uint8_t(charsCount), isTicketDescriptionLines, sender, email, passEmail, host,
                                     port, isSsl);
}

bool UpdateConfig(const TConfig &c) {
    // The scope spans both UPDATE statements; every early return leaves it uncommitted, so the
    // settings written first are rolled back with it.
    TransactionScope tx;
    if (!ExecSql(QStringLiteral("UPDATE config SET serie = :serie,folio = :folio,isTicketPdf = "
                                ":isTicketPdf,ticketPrinter = :ticketPrinter,ticketCharsCount = "
                                ":ticketCharsCount,isTicketDescriptionLines = :isTicketDescriptionLines,sender = "
                                ":sender,email = :email,host = :host,port = :port,isSsl = :isSsl"),
                 {c.serie, QVariant::fromValue(c.folio), c.isTicketPdf, c.ticketPrinter, int(c.ticketCharsCount),
                  c.isTicketDescriptionLines, c.sender, c.email, c.host, c.port, c.isSsl}))
        return false;
    // An empty password keeps the stored one; a stored legacy plain one is encrypted now.
    QString plain = c.passEmail;
    if (plain.isEmpty()) {
        const QVariant stored = QueryValue(QStringLiteral("SELECT passEmail FROM config LIMIT 1"));
        // A failed read must not be taken for an absent password, so the transaction's state is
        // checked before stored is used.
        if (!tx.ok())
            return false;
        // Only a non-empty stored value that is not yet encrypted is taken up; for an encrypted
        // one plain stays empty, the block below is skipped and the stored password stays as it
        // is.
        if (!stored.isNull() && !stored.toString().isEmpty() && !IsEncryptedSecret(stored.toString()))
            plain = stored.toString();
    }
    if (!plain.isEmpty()) {
        const QString sealed = EncryptSecret(plain);
        // An empty result means encryption failed; returning false before commit keeps the
        // password from being written in clear and drops the settings update too.
        if (sealed.isEmpty()) {
            DebugLog(QStringLiteral("[config] the e-mail password cannot be encrypted; settings not saved"));
            ShowError(DbText::SaveError);
            return false;
        }
        if (!ExecSql(QStringLiteral("UPDATE config SET passEmail = :passEmail"), {sealed}))
            return false;
    }
    return tx.commit();
}

bool IncFolio() {
    // The increment happens inside the statement, so no earlier read of folio is needed; a folio
    // of 41 becomes 42.
    return ExecSql(QStringLiteral("UPDATE config SET folio = folio + 1"));
}
