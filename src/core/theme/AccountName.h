#pragma once
// The user's full name, which new themes carry as their author.
#include <QByteArray>
#include <QString>

namespace AccountName {

// The first field of the account's comment (GECOS), else the login name, else empty.
QString fullName();
// fullName() for a given comment and login, which may hold anything an administrator typed.
QString fromAccount(const QByteArray& gecos, const QByteArray& login);

} // namespace AccountName
