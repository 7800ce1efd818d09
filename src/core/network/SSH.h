#pragma once
// The door through which the program reaches other machines by name over ssh, ping and openssl.
#include <QString>

// Whether a host text may become a command-line argument of ssh, ping or openssl: not empty, not an
// option ("-oProxyCommand=..."), at most 253 characters, and only letters and numbers of any script plus
// ".", "-", "_", "@" and ":" (so "user@host:port" and "fe80::1" pass; blanks, "/", "%" and brackets do not).
bool isSafeHost(const QString& host);
