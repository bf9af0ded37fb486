// The expanded view of a person (person screen A).
#pragma once

#include "gedlib/node.h"

// Shows the person in the editor with every record it refers to expanded
// below the line that refers to it (one level deep; a record referred to
// twice is expanded at its first reference only). Nothing is read back:
// the view changes nothing.
void advanced_person_edit(NODE root0);
