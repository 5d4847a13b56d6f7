// Reader of the input echo file "INPUT.OUT": the run geometry the graph
// windows need.
//
// The values are found under the echo's section headings, each the first
// token of the line under its heading: the output interval ("Section 2:
// Timestep for output"), the selected sediment subsystems ("Section 3:
// Selected sediment subsystems", their nodes on the line after the count),
// then in the water layer's part (after "All input data from wlin:") its
// time step and the time simulated ("Section 2: Time parameters"), the
// water-body length ("Section 3: Space parameters"), the numbers of
// water-layer segments ("Section 4: Number segments": water body, front
// buffer, end buffer) and their lengths ("Section 5: Lengths segments":
// front buffer, water body, end buffer), and in the sediment's part (after
// "All input data from wbin:") the number of sediment segments and their
// thicknesses.  A heading counts only at the start of a line, where the
// kernel writes it, and the ten paths of the names file are passed over by
// their place: no folder or file name that the echo repeats can be taken
// for a heading or change what is read.  Mid-point distances and depths are
// running sums of the lengths; the distances count from the start of the
// water body.
//
// A file that lacks a heading or a value, that ends inside a line the
// reader needs, whose counts exceed what a run can hold (9 subsystems,
// 500 segments), or that selects a node no run can have (below 1, above
// 550), is refused: the reader reports it with the file's name and line,
// returns false and leaves the object as it was.  A selected node that the
// run does not have, or a buffer node, is read: the kernel writes no files
// for it, and the windows offer only the subsystems under the water body.
#pragma once

#include <string>
#include <vector>

#include "frontend/viewer/ReaderSupport.h"

namespace kirmel::fe {

class TINPUT {
 public:
  static constexpr int MaxSubsystems = 9;
  static constexpr int MaxSegments = 500;
  static constexpr int MaxBufferSegments = 25;
  static constexpr int MaxLowerBufferSegments = 10;

  // Reads the file into this object.  False when the file cannot be opened
  // or is refused; the object is then unchanged.
  bool ReadFile(const std::string& fileName, Parser& parser = ProgramParser());
  bool ReadFile(const std::string& fileName, TReadContext& context);

  double WaterBodyLength() const { return waterBodyLength_; }  // m
  // The run's settings of time: the interval of its output times (d), its
  // time step (s) and the time it was set to simulate (d), as read.
  double OutputInterval() const { return outputInterval_; }
  double TimeStep() const { return timeStep_; }
  double SimulationTime() const { return simulationTime_; }
  // The same as the kernel holds them, in single precision: the output
  // interval and the time simulated as typed (d), the time steps of the
  // water layer and of the sediment (s).  The kernel's output schedule is
  // worked out from these (schedule::LastWrittenStep).
  float IntervalDays() const { return intervalDays_; }
  float TotalDays() const { return totalDays_; }
  float StepWl() const { return stepWl_; }
  float StepWb() const { return stepWb_; }
  // The echo's first line, the run's start as the kernel writes it at the
  // top of the echo and of message.out.
  const std::string& Stamp() const { return stamp_; }
  int NumberOfSubsystems() const { return static_cast<int>(subsystems_.size()); }
  // Sediment layers of a subsystem, a lower buffer not counted.
  int NumberOfSedimentSegments() const { return static_cast<int>(sedimentMidDepth_.size()); }
  // Sediment layers of the lower buffer.
  int NumberOfLowerBufferSegments() const { return lowerBuffer_; }
  // Water-layer segments of the water body.
  int NumberOfWLSegments() const { return static_cast<int>(wlMidDistance_.size()); }
  // Water-layer segments of the front and end buffers (0 in the runs this
  // front end writes).
  int NumberOfFrontBufferSegments() const { return frontBuffer_; }
  int NumberOfEndBufferSegments() const { return endBuffer_; }

  // 1-based lookups; EIndexOutOfRange outside 1 .. the count.
  // Depth (m) of the middle of sediment segment i below the sediment surface.
  double SedimentMidDepth(int i) const;
  // Distance (m) of the middle of water-body segment i from the water body's start.
  double WLMidDistance(int i) const;
  // Water-layer node number of selected subsystem i (the "%.3d" of its files).
  int Subsystems(int i) const;

  // The water-body segment (1-based) of water-layer node `node`, or 0 when
  // the node is a buffer node or no node of the run.
  int WLSegmentOfNode(int node) const;
  // Water-layer node number of water-body segment i (1-based).
  int WLNodeOfSegment(int i) const { return frontBuffer_ + i; }

 private:
  double waterBodyLength_ = 0;
  double outputInterval_ = 0;
  double timeStep_ = 0;
  double simulationTime_ = 0;
  float intervalDays_ = 0, totalDays_ = 0, stepWl_ = 0, stepWb_ = 0;
  std::string stamp_;
  int frontBuffer_ = 0;
  int lowerBuffer_ = 0;
  int endBuffer_ = 0;
  std::vector<int> subsystems_;
  std::vector<double> wlMidDistance_;
  std::vector<double> sedimentMidDepth_;
};

// Whether the input echo `fileName` reaches the heading of the loadings'
// part, the last the kernel reads, found where the kernel writes its
// headings (as TINPUT finds them).  False for an echo that cannot be read.
bool EchoReachesLoadings(const std::string& fileName);

}  // namespace kirmel::fe
