// GEDCOM fixtures of one small family, for the tests of the displays and
// of browsing (loaded with common/import_db.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The Smiths: John (I1), son of William (I7) and Sarah Lee (I8, REFN
// SL-1, in family F3 with REFN FAM-3), married Mary Jones (I2) in 1920
// (F1: Ann I3, Bob I4) and then Eve Brown (I5, christened and buried, no
// birth or death; F2: Carl I6, christened only). F4 has no husband, wife
// or marriage, only the child Dan (I9). F5 has only a husband, Pat Roe
// (I10), and no children.
//
// The families come first, so that the import, which numbers records and
// references as it meets them, gives every record the key of its label.
inline constexpr std::string_view smiths_ged =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 DATE 1920\n2 PLAC Salem\n"
    "1 CHIL @I3@\n1 CHIL @I4@\n"
    "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I5@\n1 CHIL @I6@\n"
    "0 @F3@ FAM\n1 REFN FAM-3\n1 HUSB @I7@\n1 WIFE @I8@\n1 CHIL @I1@\n"
    "0 @F4@ FAM\n1 CHIL @I9@\n"
    "0 @F5@ FAM\n1 HUSB @I10@\n"
    "0 @I1@ INDI\n1 NAME John /Smith/\n1 SEX M\n"
    "1 BIRT\n2 DATE 3 MAR 1891\n2 PLAC Boston, Suffolk, Massachusetts\n"
    "1 DEAT\n2 DATE 1960\n1 FAMC @F3@\n1 FAMS @F1@\n1 FAMS @F2@\n"
    "0 @I2@ INDI\n1 NAME Mary /Jones/\n1 SEX F\n1 BIRT\n2 DATE 1895\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Ann /Smith/\n1 SEX F\n1 BIRT\n2 DATE 1921\n1 FAMC @F1@\n"
    "0 @I4@ INDI\n1 NAME Bob /Smith/\n1 SEX M\n1 FAMC @F1@\n"
    "0 @I5@ INDI\n1 NAME Eve /Brown/\n1 SEX F\n1 CHR\n2 DATE 1899\n"
    "1 BURI\n2 DATE 1970\n2 PLAC Dover\n1 FAMS @F2@\n"
    "0 @I6@ INDI\n1 NAME Carl /Smith/\n1 SEX M\n1 CHR\n2 DATE 1931\n1 FAMC @F2@\n"
    "0 @I7@ INDI\n1 NAME William /Smith/\n1 SEX M\n1 FAMS @F3@\n"
    "0 @I8@ INDI\n1 NAME Sarah /Lee/\n1 REFN SL-1\n1 SEX F\n1 FAMS @F3@\n"
    "0 @I9@ INDI\n1 NAME Dan /Doe/\n1 FAMC @F4@\n"
    "0 @I10@ INDI\n1 NAME Pat /Roe/\n1 SEX M\n1 FAMS @F5@\n"
    "0 TRLR\n";

// John's person screen (rows 1 to 10) and the family screen of F1 (rows 1
// to 9), as they are shown.
inline const std::vector<std::string> smiths_john_rows = {
    "person: John SMITH (I1)",
    "  born: 3 MAR 1891, Boston, Suffolk, Massachusetts.",
    "  died: 1960.",
    "  father: William SMITH (I7)",
    "  mother: Sarah LEE (SL-1)",
    "  spouse: Mary JONES, m. 1920, Salem. (I2)",
    "    child: Ann SMITH, b. 1921. (I3)",
    "    child: Bob SMITH (I4)",
    // No marriage: the first child's christening.
    "  spouse: Eve BROWN, cb. 1931. (I5)",
    "    child: Carl SMITH, bap. 1931. (I6)",
};
inline const std::vector<std::string> smiths_f1_rows = {
    "father: John SMITH (I1) (F1)",
    "  born: 3 MAR 1891, Boston, Suffolk, Massachusetts.",
    "  died: 1960.",
    "mother: Mary JONES (I2)",
    "  born: 1895.",
    "  died:",
    "married: 1920, Salem.",
    "   child: Ann SMITH, b. 1921. (I3)",
    "   child: Bob SMITH (I4)",
};
