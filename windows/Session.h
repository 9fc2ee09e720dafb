#pragma once

#include "records/User.h"

// The logged-in user: a fresh TUser (id -1) while nobody is logged in. Replaced at each
// session start and set by the login window; its administrator flag opens "Configurar",
// its name goes with every saved invoice.
extern TUser CurrentUser;
