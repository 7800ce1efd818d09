#pragma once
// The door through which the program reaches other machines by name over ssh, ping and openssl.
#include "core/network/SafeHost.h"
