// The browse screens as a person sees them: each screen's display, each
// command key and each message, on the Smith family.
#include <gtest/gtest.h>

#include <string>

#include "common/smiths.h"
#include "screen/browse_session.h"

namespace {

class BrowseScreen : public BrowseSession {};

TEST_F(BrowseScreen, Peek) {
  start(smiths_ged);
  ASSERT_TRUE(browse_to("John/Smith", person_title));
  std::cout << term->screen() << "\n";
}

}  // namespace
