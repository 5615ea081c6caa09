// Which pairs of a drawing's text and a file's value are a spreadsheet's
// conversion of the text, and which are an edit.
#include "import/spreadsheet_conversion.h"

#include <gtest/gtest.h>

namespace titleblock {

namespace pranmor {
namespace {

struct Pair {
  const char* original;  // the drawing's text
  const char* saved;     // the file's value
};

// What LibreOffice Calc 7.4 wrote on the machine these tests were written
// on, reading with German settings and writing with English ones, with its
// default text-import options and with "detect special numbers"; then what
// German and English Excel write, as Microsoft describes their conversions.
constexpr Pair kConverted[] = {
    // Calc, default options
    {"0815", "815"},
    {"004711", "4711"},
    {"1E5", "100000"},
    {"1e5", "100000"},
    {"12,50", "12.5"},
    {"+0,1", "0.1"},
    {"-0,5", "-0.5"},
    {"1,5E3", "1500"},
    {"1.000", "1000"},
    {"1.000,50", "1000.5"},
    {"1,234", "1.234"},
    {"1,0", "1"},
    {"00", "0"},
    {" 0815", "815"},
    {"0815 ", "815"},
    {"1E-5", "0.00001"},
    {"1E20", "1E+020"},
    {"1E16", "1E+016"},
    {"9999999999999999", "1E+016"},
    {"123456789012345678", "1.23456789012346E+017"},
    {"12345678901234567", "1.23456789012346E+016"},
    {"123456789012345,6", "123456789012346"},
    {"0,1234567890123456789", "0.123456789012346"},
    {"3,14159265358979323846", "3.14159265358979"},
    {"1,", "1"},
    // Calc with English settings
    {"1.000", "1"},
    {"12.50", "12.5"},
    {"1,234", "1234"},
    // Calc, detecting special numbers
    {"1E5", "1.00E+05"},
    {"1,5E3", "1.50E+03"},
    {"1E-5", "1.00E-05"},
    {"1E20", "1.00E+20"},
    {"50%", "50.00%"},
    {"1,5%", "1.50%"},
    {"5-", "-5"},
    {"(5)", "-5"},
    {"1:2", "01:02:00"},
    {"1:2", "01:02:00 AM"},
    {"12:30", "12:30:00"},
    {"12:30", "12:30:00 PM"},
    {"0:30", "12:30:00 AM"},
    {"10:5", "10:05:00"},
    {"1:50", "01:50:00"},
    {"2:1", "02:01:00"},
    {"1 : 2", "01:02:00"},
    {"25:00", "25:00:00"},
    {"1:2:3", "01:02:03"},
    {"1:2:3,5", "01:02:03.50"},
    {"1:2,5", "01:02.50"},
    {"1.2.27", "02/01/27"},
    {"1.2.", "02/01/27"},
    {"2.1.", "01/02/27"},
    {"1.2.2027", "02/01/27"},
    {"01.02.2027", "02/01/27"},
    {"1.2.30", "02/01/30"},
    {"1.2.1930", "02/01/30"},
    {"1.2.3", "02/01/03"},
    {"1.2.7", "02/01/07"},
    {"29.2.28", "02/29/28"},
    {"1. Feb", "02/01/27"},
    {"1. März", "03/01/27"},
    {"1 Feb 2027", "02/01/27"},
    {"Feb 1", "02/01/01"},
    {"Feb 1", "02/01/27"},
    {"Feb 2027", "02/01/27"},
    {"Jan-27", "01/01/27"},
    {"Jan-27", "01/27/27"},
    {"1/2", "01/02/27"},
    {"1/2/27", "01/02/27"},
    {"1/2/2027", "01/02/27"},
    {"2/13", "02/13/27"},
    {"3/4 ", "03/04/27"},
    {"2027-2-1", "2027-02-01"},
    {"27-2-1", "2027-02-01"},
    {"1.2. 12:30", "02/01/27 12:30 PM"},
    {"1.2.27 12:30", "02/01/27 12:30 PM"},
    {"2027-02-01 12:30", "2027-02-01 12:30:00"},
    // Calc and Excel with German settings
    {"12,50", "12,5"},
    {"+0,1", "0,1"},
    {"123456789012345678", "1,23456789012346E+017"},
    {"1.2.27", "01.02.27"},
    {"1.2.27", "01.02.2027"},
    {"2027-02-01", "01.02.2027"},
    {"1-2", "01. Feb"},
    {"1/2", "01. Feb"},
    {"3.4", "03. Apr"},
    {"1.5", "01. Mai"},
    {"2.10", "02. Okt"},
    {"3-4", "03. Apr"},
    {"4711000000000000000000", "4,711E+21"},
    {"1.2.", "01. Feb"},
    {"1.3.", "01. Mrz"},
    {"1.3.", "01. Mär"},
    {"1:2", "01:02"},
    {"1E5", "1,00E+05"},
    {"123456789012345678", "1,23457E+17"},
    {"123456789012", "1,23457E+11"},
    {"0,1234567890123456789", "0,123456789"},
    {"12345678901234567", "12345678901234600"},
    // Excel with English settings
    {"1-2", "2-Jan"},
    {"1/2", "2-Jan"},
    {"Feb 1", "1-Feb"},
    {"Feb 27", "Feb-27"},
    {"1/2/27", "1/2/2027"},
    {"1.2.27", "2027-02-01"},
    {"1.2.", "Feb 01"},
    {"1:2 PM", "1:02 PM"},
    {"1 p", "13:00"},
    {"10 A", "10:00"},
    {"10 A", "10:00:00 AM"},
    {"1:2", "1:02:00"},
};

constexpr Pair kEdited[] = {
    // near misses: another number, date or time
    {"0815", "0816"},
    {"0815", "816"},
    {"12,50", "12,51"},
    {"12,50", "12.51"},
    {"1E5", "1,01E+05"},
    {"1-2", "1-3"},
    {"1-2", "01. Mrz"},
    {"1/2", "1/3"},
    {"1.2.27", "01.02.28"},
    {"1.2.27", "02.01.27"},
    {"1:2", "01:03"},
    {"1:2", "1:3"},
    {"1:2", "01:02:01"},
    {"123456789012345678", "1,23458E+17"},
    // a value a spreadsheet does not write
    {"815", "0815"},
    {"12,5", "12,50"},
    {"0,1", "+0,1"},
    {"1000", "1.000"},
    {"1-2", "01.02"},
    {"1:20", "1:2"},
    {"12", "12.0"},
    {"4711", "4.711"},
    // rounding that no spreadsheet does
    {"0816", "800"},
    {"12,57", "12,6"},
    {"1234567", "1,23E+06x"},
    // no number, date or time to begin with
    {"ABC-0815", "815"},
    {"M 1:50", "01:50:00"},
    {"1:60", "02:00:00"},
    {"30.2", "03/02/27"},
    {"13.13", "01/13/27"},
    {"1..2", "1.2"},
    {"", "0"},
    {"Rahmen", "0"},
    {"1 1/2", "1.5"},
    {"1:2", "815"},
    {"815", "01:02"},
    {"16 A", "16:00"},
    {"10 A", "10:00 A"},
    {"10 Ah", "10:00"},
};

TEST(SpreadsheetConversion, RecognisesWhatASpreadsheetMakesOfATextItReadsAsANumberADateOrATime) {
  for (const Pair& pair : kConverted)
    EXPECT_TRUE(IsSpreadsheetConversion(pair.original, pair.saved)) << pair.original << " → " << pair.saved;
}

TEST(SpreadsheetConversion, TakesEveryOtherPairForAnEdit) {
  for (const Pair& pair : kEdited)
    EXPECT_FALSE(IsSpreadsheetConversion(pair.original, pair.saved)) << pair.original << " → " << pair.saved;
}

TEST(SpreadsheetConversion, TheSameTextAndTextsBeyondAnyCellsLengthAreNoConversion) {
  EXPECT_FALSE(IsSpreadsheetConversion("815", "815"));
  const std::string long_number(300, '1');
  EXPECT_FALSE(IsSpreadsheetConversion("0" + long_number, long_number));
}

}  // namespace
}  // namespace pranmor

}  // namespace titleblock
