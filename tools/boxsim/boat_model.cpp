#include "boat_model.h"

#include <algorithm>
#include <cmath>

namespace boxsim {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Each transducer: its resting value and how far it wanders.
struct Wander {
  double rest;
  double swing;
};

constexpr std::array<Wander, BoatModel::kTransducers> kWander = {{
    {18.5, 2.0},     // air temperature, C
    {14.2, 0.4},     // water temperature, C
    {1.013, 0.004},  // barometer, bar
    {68, 6},         // humidity, %
    {12.6, 0.3},     // battery, V
    {1850, 120},     // engine, rpm
    {3.2, 0.2},      // oil pressure, bar
    {74, 1},         // fuel, %
    {82, 3},         // coolant, C
    {-3.5, 6},       // rudder, degrees
    {2.0, 1},        // trim tab, degrees
    {4.5, 3},        // heel, degrees
    {1.2, 1},        // pitch, degrees
    {3, 2},          // bilge, %
    {8.4, 2},        // alternator, A
    {13.1, 0.6},     // solar panel, V
}};

}  // namespace

BoatModel::BoatModel(std::uint32_t seed) : random_(seed) {
  for (int i = 0; i < kTransducers; ++i)
    transducers_[static_cast<std::size_t>(i)] = kWander[static_cast<std::size_t>(i)].rest;
}

double BoatModel::headingMagnetic() const {
  return std::fmod(heading_ + kVariation + 360.0, 360.0);
}

void BoatModel::AdvanceTo(double seconds) {
  const double step = seconds - time_;
  if (step <= 0) return;
  time_ = seconds;
  std::normal_distribution<double> noise(0.0, 1.0);

  // The helmsman holds a course that drifts slowly; speed and depth follow the sea bed and
  // the wind, with a little noise on top.
  heading_ = std::fmod(75.0 + 25.0 * std::sin(time_ / 90.0) + 0.3 * noise(random_) + 360.0, 360.0);
  speed_ = std::max(0.0, 6.0 + 1.2 * std::sin(time_ / 37.0) + 0.1 * noise(random_));
  depth_ = std::max(1.5, 14.0 + 8.0 * std::sin(time_ / 53.0) + 2.0 * std::sin(time_ / 11.0) + 0.05 * noise(random_));
  waterTemperature_ = 14.2 + 0.3 * std::sin(time_ / 300.0);

  const double miles = speed_ * step / 3600.0;
  totalMiles_ += miles;
  tripMiles_ += miles;
  const double course = heading_ * kPi / 180.0;
  latitude_ += miles * std::cos(course) / 60.0;
  longitude_ += miles * std::sin(course) / (60.0 * std::cos(latitude_ * kPi / 180.0));

  for (int i = 0; i < kTransducers; ++i) {
    const Wander& w = kWander[static_cast<std::size_t>(i)];
    transducers_[static_cast<std::size_t>(i)] = w.rest + w.swing * std::sin(time_ / (20.0 + 7.0 * i) + i);
  }
}

}  // namespace boxsim
