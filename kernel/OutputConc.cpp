// Concentration and distribution output: wlsoco.out, wbsco###.out,
// db###.out and dbdit.out, and the guard nozero for the percentages.
#include <cmath>
#include <initializer_list>

#include "kernel/Kernel.h"
#include "kernel/OutputCommon.h"

namespace kirmel {

namespace out {

// Removes the trailing blanks from the name that Kernel::nodeFileName returns for the template and
// node, one character at a time; a name made only of blanks ends up empty.
std::string nodeFile(std::string_view tmpl, int i) {
  std::string name = Kernel::nodeFileName(tmpl, i);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Returns at once when the unit table opens the file for writing. Otherwise the run ends through
// fatal with three lines: a blank one, one naming the file, and the stop notice.
void openOut(Kernel& kn, int unit, const std::string& name) {
  if (kn.env().units().openWrite(unit, name)) return;
  kn.fatal({"", " Error: cannot create output file " + name + " in the working directory",
            " Program stops"});
}

void closeOut(Kernel& kn, int unit) {
  // A failure is noted by the unit table; the driver reports it and stops
  // the run after the step (Kernel::checkWrites).
  kn.env().units().close(unit);
}

// The same line goes first to the console, then to the message file.
void say(Kernel& kn, std::string_view line) {
  kn.env().say(line);
  kn.message(line);
}

}  // namespace out

using namespace out;

// Only a value exactly equal to zero becomes 1; -0.0f compares equal to zero too. Any other value,
// however small, is returned as it is.
float Kernel::nozero(float x) { return x == 0.0f ? 1.0f : x; }

namespace out {

// Through nozero, a whole of 0 acts as 1, so percentOf(3, 0) gives 300 and percentOf(0, 0) gives
// 0. For a whole of 4 the result is 100 * part * 0.25, so percentOf(1, 4) gives 25.
float percentOf(float part, float whole) {
  const float w = Kernel::nozero(whole);
  // The reciprocal of a whole this small would overflow; divide instead.
  if (std::fabs(w) < 1.0e-30f) return 100.0f * part / w;
  return 100.0f * part * (1.0f / w);
}

}  // namespace out

namespace {

// The fields of a concentration line after its position: the concentrations
// (E12.4), the total as a percentage of itself and each part as a percentage
// of the total (F6.2), then the time step.
void concentrationFields(std::string& r, const KernelState& s, std::initializer_list<float> concs,
                         float total, std::initializer_list<float> parts) {
  // Each concentration follows two blanks; the list's order is the column order of the heading.
  for (float c : concs) {
    fmt::X(r, 2);
    fmt::E(r, c, 12, 4);
  }
  fmt::X(r, 4);
  // This prints 100.00 for any nonzero total, and 0.00 when the total is 0, because percentOf then
  // divides by 1.
  fmt::F(r, percentOf(total, total), 6, 2);
  // When the parts add up to the total, as both callers arrange, their percentages add up to 100
  // apart from rounding.
  for (float p : parts) {
    fmt::X(r, 2);
    fmt::F(r, percentOf(p, total), 6, 2);
  }
  fmt::X(r, 2);
  fmt::I(r, s.j, 6);
}

}  // namespace

// The file is opened and headed at step 0 without checking any option. At each output time it gets
// one line per water-layer node, from 1 to nxnotot. It is closed at step nt.
void Kernel::wlsocoout() {
  UnitTable& units = env_.units();
  if (s.j == 0) {
    openOut(*this, kUnitWlsoco, "wlsoco.out");
    static constexpr std::string_view head[] = {
        "",
        " * Output of concentrations and distribution"
        " percentages",
        " * as a function of time for all"
        " segments of the water layer",
        " * ",
        " * Percentage of total present calculated from ",
        " * lineic mass (mass per running metre ditch)",
        " * ",
        " *<====>  <=>  <=======>    <= concentrations ======"
        "===========================>    <= distribution water "
        "layer =>  <====>",
        " *  time  segm  distance         total     dissolved"
        "   macrophytes   susp.solids      total dissol macroph"
        " susp.s.  timest",
        " *                                  c*             c"
        "           Xmp           Xss",
        " *     d               m         g.m-3         g.m-3"
        "         g.g-1         g.g-1         %       %       %"
        "      %",
        " *",
    };
    for (std::string_view h : head) units.writeLine(kUnitWlsoco, h);
  }
  if (isOutputTime(schedule::TFile::Wlsoco)) {
    const float t = days(s, schedule::TFile::Wlsoco);
    for (int i = 1; i <= s.nxnotot; ++i) {
      const float c = cwl(s, i);
      const float a = areaWl(s, i);
      const float xs = xss(s, i, c);
      const float xmp = s.kdmp[i] * c;
      // This is the total per m3 of water: dissolved, plus on suspended solids, plus on
      // macrophytes spread over the wetted area a. The three parts passed below add up to exactly
      // this value.
      const float ctot = s.coss * xs + s.pez0hw * s.dwmp * xmp / a + c;
      std::string& r = rec(s);
      fmt::F(r, t, 8, 3);
      fmt::X(r, 2);
      fmt::I(r, i, 3);
      fmt::X(r, 2);
      fmt::F(r, s.xcd[i], 9, 3);
      concentrationFields(r, s, {ctot, c, xmp, xs}, ctot,
                          {c, (s.pez0hw * s.dwmp / a) * xmp, s.coss * xs});
      units.writeLine(kUnitWlsoco, r);
    }
  }
  if (s.j == s.nt) closeOut(*this, kUnitWlsoco);
}

void Column::wbscoout() {
  // thtop is set at step 0 by every column, selected or not, before the early return. The heading
  // and the top-layer line both divide by it.
  if (s.j == 0) s.thtop = topThickness(s);
  const int l = selected(s, i);
  if (s.op_wbsconodenr != 1 || l == 0) return;
  const int unit = kBaseWbsco + l;
  if (s.j == 0) {
    openOut(kn_, unit, nodeFile("wbsco###.out", i));
    writeLine(unit, "");
    writeLine(unit,
              " * Output of concentrations and distribution"
              " percentages for the sediment subsystem");
    std::string& r = rec(c.rec);
    fmt::A(r, " * under segment ");
    fmt::I(r, i, 4);
    fmt::A(r, " of the water layer as a function of time and depth");
    writeLine(unit, r);
    rec(c.rec);
    fmt::A(r, " * (middle of segment is at");
    fmt::F(r, s.xcd[i], 9, 3);
    fmt::A(r, " m in waterbody)");
    writeLine(unit, r);
    writeLine(unit, " * ");
    writeLine(unit, " * Percentage of total present calculated from ");
    writeLine(unit, " * mass per volume sediment");
    writeLine(unit, " * ");
    rec(c.rec);
    fmt::A(r, " * Thickness top layer is");
    fmt::F(r, s.thtop * 1000.0f, 7, 2);
    fmt::A(r, " mm (upper ");
    fmt::I(r, s.ktop, 2);
    fmt::A(r, " sediment segments)");
    writeLine(unit, r);
    static constexpr std::string_view head[] = {
        " * ",
        " *<====>  <=>  <====>    <= concentrations =="
        "=================>    <= percentage =======>  "
        "<====>",
        " *  time  segm  depth         total     liq. phase  "
        "solid phase     total  liq.ph  sol.ph  timest",
        " *                               cb*           clb  "
        "         Xb",
        " *     d            m         g.m-3         g.m-3   "
        "     g.g-1          %       %       %",
        " *",
    };
    for (std::string_view h : head) writeLine(unit, h);
  }
  if (writes(schedule::TFile::Wbsco)) {
    const float t = days(s, schedule::TFile::Wbsco);
    // Sums over the top layer: weighted by thickness for the concentrations,
    // unweighted for the percentages.
    float sumct = 0.0f, sumcl = 0.0f, sumxb = 0.0f;
    float sumt = 0.0f, suml = 0.0f, sums = 0.0f;
    for (int k = 1; k <= s.nznotot; ++k) {
      const float cb = cwb(s, c, k);
      const float x = xb(s, k, cb);
      const float ct = cbtot(s, k, cb);
      const float liq = s.por[k] * cb;
      const float sol = s.bdwb[k] * x;
      // Only the upper ktop nodes count toward the top-layer line. Every node still gets its own
      // line.
      if (k <= s.ktop) {
        sumct += ct * s.delz[k];
        sumcl += cb * s.delz[k];
        sumxb += x * s.delz[k];
        sumt += ct;
        suml += liq;
        sums += sol;
      }
      std::string& r = rec(c.rec);
      fmt::F(r, t, 8, 3);
      fmt::X(r, 2);
      fmt::I(r, k, 3);
      fmt::X(r, 2);
      fmt::F(r, s.zcd[k], 6, 4);
      // ct is por*cb + bdwb*x, so the liquid and solid parts add up to the total.
      concentrationFields(r, s, {ct, cb, x}, ct, {liq, sol});
      writeLine(unit, r);
    }
    std::string& r = rec(c.rec);
    fmt::F(r, t, 8, 3);
    fmt::X(r, 2);
    fmt::A(r, "top");
    fmt::X(r, 2);
    // The depth printed for the top layer is the centre of its deepest node.
    fmt::F(r, s.zcd[s.ktop], 6, 4);
    // The concentrations are means weighted by thickness. For example, delz 0.01 and 0.02 with ct
    // 10 and 40 give (0.1 + 0.8) / 0.03 = 30. The percentages use the unweighted sums instead.
    concentrationFields(r, s, {sumct / s.thtop, sumcl / s.thtop, sumxb / s.thtop}, sumt,
                        {suml, sums});
    writeLine(unit, r);
  }
  if (s.j == s.nt) closeOut(unit);
}

namespace {

// One data line of db###.out or dbdit.out, built in the record buffer r.
const std::string& dbLine(std::string& r, const KernelState& s, const float* m) {
  r.clear();
  fmt::F(r, days(s, schedule::TFile::Db), 8, 3);
  // The masses are m[1] to m[7]; m[0] is neither read nor written.
  for (int n = 1; n <= 7; ++n) {
    fmt::X(r, 2);
    fmt::E(r, m[n], 10, 4);
  }
  fmt::X(r, 4);
  // These are the shares of the water layer (m[1]) and the sediment (m[5]) in their sum. If both
  // are zero, both print 0.00.
  fmt::F(r, percentOf(m[1], m[1] + m[5]), 6, 2);
  fmt::X(r, 4);
  fmt::F(r, percentOf(m[5], m[1] + m[5]), 6, 2);
  fmt::X(r, 2);
  fmt::I(r, s.j, 6);
  return r;
}

constexpr std::string_view kDbHead5 =
    " *<====>  <= water layer ==========================="
    "===>  <= sediment ==================="
    "==>  <= whole system =>  <====>";

}  // namespace

void Column::dbout() {
  const int l = selected(s, i);
  const bool nodeFileOn = s.op_dbnodenr == 1 && l != 0;
  const int unit = kBaseDb + l;
  // This is the last node of the water body. Only its column opens dbdit.out and writes the
  // whole-body line.
  const int last = s.nxsefb + s.nxsedit;
  if (s.j == 0 && nodeFileOn) {
    openOut(kn_, unit, nodeFile("db###.out   ", i));
    writeLine(unit, "");
    writeLine(unit,
              " * Output of substance distribution in water layer"
              " and sediment");
    std::string& r = rec(c.rec);
    fmt::A(r, " * as a function of time at segment");
    fmt::I(r, i, 4);
    fmt::A(r, " of water layer (middle of segment is at");
    fmt::F(r, s.xcd[i], 9, 3);
    fmt::A(r, " m)");
    writeLine(unit, r);
    writeLine(unit, " *");
    writeLine(unit, kDbHead5);
    writeLine(unit,
              " *  time    total wl   dissolved    macroph.  sus"
              "p.solid  total sed.   dissolved  solid sed."
              "   wat.lyr  sediment  timest");
    writeLine(unit,
              " *     d      g.m'-1      g.m'-1      g.m'-1   "
              "   g.m'-1      g.m'-1      g.m'-1     "
              " g.m'-1         %         %");
    writeLine(unit, " *");
  }
  if (s.j == 0 && i == last && s.op_dbdit == 1) {
    openOut(kn_, kUnitDbdit, "dbdit.out");
    writeLine(kUnitDbdit, "");
    writeLine(kUnitDbdit,
              " * Output of substance distribution in water layer"
              " and sediment");
    writeLine(kUnitDbdit, " * as a function of time ");
    writeLine(kUnitDbdit, " *");
    writeLine(kUnitDbdit, kDbHead5);
    writeLine(kUnitDbdit,
              " *  time    total wl   dissolved    macroph.  sus"
              "p.solid  total sed.   dissolved   solid sed"
              "        wl  sediment  timest");
    writeLine(kUnitDbdit,
              " *     d           g           g           g      "
              "     g           g           g        "
              "   g         %         %");
    writeLine(kUnitDbdit, " *");
  }
  // dbdit.out is written with the last node's db###.out line: one rule.
  static_assert(schedule::WriterOf(schedule::TFile::Db).SedimentStep ==
                    schedule::WriterOf(schedule::TFile::Dbdit).SedimentStep &&
                schedule::WriterOf(schedule::TFile::Db).PrintsSedimentStep ==
                    schedule::WriterOf(schedule::TFile::Dbdit).PrintsSedimentStep);
  if (writes(schedule::TFile::Db)) {
    // Masses per metre of watercourse at node i.
    float m[8];
    const float cw = cwl(s, i);
    const float a = areaWl(s, i);
    const float xs = xss(s, i, cw);
    const float xmp = s.kdmp[i] * cw;
    const float ctot = s.coss * xs + s.pez0hw * s.dwmp * xmp / a + cw;
    // The mass per metre of watercourse is total concentration times wetted area. The macrophyte
    // mass on the next lines is not multiplied by a, since xmp/a already appeared in ctot.
    m[1] = a * ctot;
    m[2] = a * cw;
    m[3] = s.pez0hw * s.dwmp * xmp;
    m[4] = s.coss * a * xs;
    float sedt = 0.0f, sedl = 0.0f, seds = 0.0f;
    // Only the upper nzsewb sediment nodes count. For each node, the liquid and solid masses add
    // up to its total.
    for (int k = 1; k <= s.nzsewb; ++k) {
      const float cb = cwb(s, c, k);
      const float x = xb(s, k, cb);
      const float ct = s.bdwb[k] * x + s.por[k] * cb;
      sedt += ct * s.pe[k] * s.delz[k];
      sedl += s.por[k] * cb * s.pe[k] * s.delz[k];
      seds += s.bdwb[k] * x * s.pe[k] * s.delz[k];
    }
    m[5] = sedt;
    m[6] = sedl;
    m[7] = seds;
    if (nodeFileOn) writeLine(unit, dbLine(c.rec, s, m));
    // These masses are kept as grams per node, the per-metre values times delx, so that dbdit can
    // add them across columns.
    for (int n = 1; n <= 7; ++n) s.dbmass[i][n] = m[n] * s.delx[i];
    // This is called after node i has stored its own masses. dbdit sums dbmass from the first
    // water-body node up to i, so it reads whatever the earlier columns stored.
    if (i == last) dbdit();
    // A node file ends at its last output time.
    if (nodeFileOn && lastOutput(s, schedule::TFile::Db)) closeOut(unit);
  }
  // Step nt closes the files again; closeOut acts only on an open file, so a node file already
  // closed at its last output time is not closed twice.
  if (s.j == s.nt) {
    if (nodeFileOn) closeOut(unit);
    if (i == last) closeOut(kUnitDbdit);
  }
}

// The line of the whole water body in dbdit.out: the sums of the masses
// that every column of the step has kept.
void Kernel::dbdit(int i) {
  // Without the dbdit.out option, dbmass is still filled by the columns, but nothing is summed or
  // written.
  if (s.op_dbdit != 1) return;
  // tot[0] stays unused; the other entries start at zero for each call.
  float tot[8] = {};
  for (int ii = s.nxsefb + 1; ii <= i; ++ii)
    for (int n = 1; n <= 7; ++n) tot[n] += s.dbmass[ii][n];
  // The whole-body line uses the same layout as a node line, but in grams, with the shares of
  // water layer and sediment across the whole water body.
  env_.units().writeLine(kUnitDbdit, dbLine(rec(s), s, tot));
}

}  // namespace kirmel
