// ARCHIVER blocks: the archiver records of the configuration (the settings' archiver_list).
#pragma once

#include <string>

#include "foundation/setting_records.h"

// Appends an archiver of that name with every other field at its default and returns it.
ArchiverRec& CreateArchiverRec(ArchiverList& list, const std::string& name);
