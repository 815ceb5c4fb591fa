#pragma once
// The address of an item's page on the marketplace, and opening it.
//
// The item pages' host is the one setting the plug-in reads for them ("item" of "[pelmora]" in
// "Plugs/pelmora.ini" of the program folder, overridden by the environment variable PELMORA_ITEM),
// so the seller configures every marketplace host in one place.
#include "shared/tstring.h"

class CPlugTaobao;

// The item pages' "scheme://host[:port]" without a trailing slash: PELMORA_ITEM when set, else the
// "item" key of the plug-in's settings file below `programFolder`; "http://" is put in front of a
// value that names no scheme. Empty when neither names a host.
tstring ItemPageHost(tstring_view programFolder);

// "<host>/item.htm?id=<id>" with the host of the running program's settings; an empty id gives
// the address ending in "id=". Empty when no host is configured or the id is not decimal digits
// (an item id is nothing else, and nothing else is placed into the address).
tstring FormatItemUrl(tstring_view id);

// Opens the item's page. Logged in (`loggedIn` with a bound `link`): through the logged-in session
// (CPlugTaobao::OpenSsoPage), returning 1. Otherwise, or when the session gave no address, the plain
// address in the desktop's browser, returning 0. Nothing is opened when there is no address.
int OpenItemPage(tstring_view id, bool loggedIn, CPlugTaobao* link);
