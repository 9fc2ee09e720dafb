#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <memory>

// An application user (table `users`). `pass` is the password as typed when the record goes
// to InsertUser/UpdateUser; records read from the store carry it empty. The administrator
// flag lives in the JSON object of column `json` of `config`, one member per user id.
struct TUser {
    int id = -1;
    QString nameUser;
    bool isAdmin = false;
    QString pass;

    TUser() = default;
    TUser(int id, const QString &nameUser, bool isAdmin, const QString &pass);
};

using TUsers = QList<std::shared_ptr<TUser>>;

// True when a user other than exceptId already has this name.
bool ExistsNameUser(const QString &nameUser, int exceptId);
// The new id. A failed insert throws DbConversionError.
int InsertUser(const TUser &user);
// Ordered by name.
TUsers GetUsers();
// Throws DbKeyNotFound for an id without a row.
std::shared_ptr<TUser> GetUser(int id);
// The user's id, -1 when name and password do not match. A password stored in the older
// unsalted form is replaced by the current form at its first successful login.
int LoginUser(const QString &nameUser, const QString &pass);
// An empty pass keeps the stored password.
bool UpdateUser(const TUser &user);
bool UpdatePass(const QString &pass, int id);
bool DeleteUser(int id);
// The unsalted SHA-256 digest of the UTF-8 password in lower-case hex: the older stored form.
QString HashPass(const QString &pass);
// The administrator flags; an empty, missing or unreadable text gives an empty object.
QJsonObject GetPermissions();
bool SavePermissions(const QString &json);
