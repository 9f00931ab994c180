// A boat under way, for the values the box reports: depth, speed, heading, position,
// distance run, temperatures and the readings of its sixteen transducers.
#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace boxsim {

class BoatModel {
 public:
  static constexpr int kTransducers = 16;

  explicit BoatModel(std::uint32_t seed);
  // Moves the boat on to `seconds` after the start; time only goes forward.
  void AdvanceTo(double seconds);

  double depthMetres() const { return depth_; }
  double speedKnots() const { return speed_; }
  double headingTrue() const { return heading_; }
  double variation() const { return kVariation; }  // degrees, west positive
  double headingMagnetic() const;
  double latitude() const { return latitude_; }    // degrees, north positive
  double longitude() const { return longitude_; }  // degrees, east positive
  double waterTemperature() const { return waterTemperature_; }
  double totalMiles() const { return totalMiles_; }
  double tripMiles() const { return tripMiles_; }
  double transducer(int index) const { return transducers_[static_cast<std::size_t>(index)]; }

 private:
  static constexpr double kVariation = 2.5;

  std::mt19937 random_;
  double time_ = 0;
  double depth_ = 12.0;
  double speed_ = 6.0;
  double heading_ = 75.0;
  double latitude_ = 50.8;
  double longitude_ = -1.28;
  double waterTemperature_ = 14.2;
  double totalMiles_ = 1234.5;
  double tripMiles_ = 0;
  std::array<double, kTransducers> transducers_{};
};

}  // namespace boxsim
