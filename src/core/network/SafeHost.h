#pragma once
// The one guard for host texts before they become command-line arguments of ssh, ping or openssl. Kept
// apart from the ssh runner so a decorative widget or a parser can check a host without pulling it in.
#include <QString>

// Whether a host text may become a command-line argument of ssh, ping or openssl: not empty, not an
// option ("-oProxyCommand=..."), at most 253 characters, and only letters and numbers of any script plus
// ".", "-", "_", "@" and ":" (so "user@host:port" and "fe80::1" pass; blanks, "/", "%" and brackets do not).
bool isSafeHost(const QString& host);
