/*
 * Defines the one global logged-in user, default-constructed before any login.
 */
#include "windows/Session.h"

TUser CurrentUser;
