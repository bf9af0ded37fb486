#include "ui/utilities.h"

#include "gedlib/xref.h"
#include "support/messages.h"
#include "support/session.h"
#include "support/user_port.h"

void show_database_stats() {
  mprintf(dbstat, btreepath.c_str(), num_indis(), num_fams(), num_sours(), num_evens(),
          num_othrs());
}

void key_util() {}

void who_is_he_she() {}
