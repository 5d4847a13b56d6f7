/*
 * Reads a table of output times into TDBList, one record per data line: the time, the dissolved,
 * macrophyte and suspended-solids masses of the water layer, and the two sediment masses. Totals
 * and percentages are skipped.
 */
#include "frontend/viewer/DB.h"

namespace kirmel::fe {

bool TDBList::ReadFile(const std::string& fileName, Parser& parser) {
  TReadContext context(parser);
  return ReadFile(fileName, context);
}

bool TDBList::ReadFile(const std::string& fileName, TReadContext& context) {
  ClearItems();
  detail::TFileScan scan(context, fileName);
  scan.SetRowWidth(kRowWidth);
  if (!scan.Open()) return false;
  try {
    std::string_view token;
    while (scan.First(token)) {
      TDBRecord r;
      r.Time = scan.Real(token);
      scan.Skip(1);  // total in the water layer
      r.Dissolved = scan.Real(scan.Next());
      r.Macrophytes = scan.Real(scan.Next());
      r.SuspSolids = scan.Real(scan.Next());
      scan.Skip(1);  // total in the sediment
      r.DissolvedSed = scan.Real(scan.Next());
      r.SorbedSed = scan.Real(scan.Next());
      scan.Skip(2);  // percentages
      const int step = scan.Step(scan.Next());
      items_.push_back(r);
      end_.Time = r.Time;
      end_.Step = step;
      if (!scan.NextLine()) break;
    }
    end_.Lines = scan.Line();
    if (items_.empty()) scan.FailAtEnd("the file ends before its first output time");
  } catch (const detail::TReadFault& fault) {
    end_.Lines = scan.Line();
    readError_ = scan.Report(fault);
    readErrorAtEnd_ = fault.AtEnd;
  }
  return true;
}

}  // namespace kirmel::fe
