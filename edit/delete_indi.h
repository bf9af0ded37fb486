// Deleting a person from the database: the person leaves every family it
// belongs to (a family left without links is deleted with it), its names
// and reference leave the indexes, its key is taken back for reuse, it
// leaves the browse lists, and its record becomes the deletion marker.
#pragma once

#include "gedlib/node.h"

// Deletes indi (asked for when null), after the user confirms when conf is
// set. Links held on one side only (a family that does not name the person
// back, or that does not exist) are dropped with the person and named on
// the message line. True when the person was deleted.
bool delete_indi(NODE indi, bool conf);
