#include "nmea_stream.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace boxsim {
namespace {

// The transducers of "$IIXDR,": type, unit, the 7-character name whose last character is
// the transducer's number in hexadecimal, and how its value is written: four or five
// characters, so that the six the display takes are the value, its comma and the unit.
struct Transducer {
  char type;
  char unit;
  const char* name;
  const char* format;
};

constexpr Transducer kTransducers[BoatModel::kTransducers] = {
    {'C', 'C', "AIRTMP0", "%04.1f"}, {'C', 'C', "WATTMP1", "%04.1f"}, {'P', 'B', "BAROMB2", "%.3f"},
    {'H', 'P', "HUMIDY3", "%04.1f"}, {'U', 'V', "BATTVL4", "%04.1f"}, {'T', 'R', "ENGRPM5", "%04.0f"},
    {'P', 'B', "OILPRS6", "%04.1f"}, {'V', 'P', "FUELLV7", "%04.1f"}, {'C', 'C', "COOLNT8", "%04.1f"},
    {'A', 'D', "RUDDER9", "%04.1f"}, {'A', 'D', "TRIMTBA", "%04.1f"}, {'A', 'D', "HEELANB", "%04.1f"},
    {'A', 'D', "PITCHAC", "%04.1f"}, {'V', 'P', "BILGELD", "%04.1f"}, {'I', 'A', "ALTAMPE", "%04.1f"},
    {'U', 'V', "SOLARVF", "%04.1f"},
};

// The cycle: the sixteen transducers, then these. Depth follows water speed, so that the
// MTW_DBT page, which looks for depth after the water-speed sentences, shows it.
enum Kind { kMtw = BoatModel::kTransducers, kVhw, kDbt, kVlw, kRmc, kGll, kCycle };
// A status sentence follows every few others, so that every block of 280 bytes holds one.
constexpr int kSentencesPerStatus = 4;

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// ddmm.mm (or dddmm.mm) and the hemisphere letter.
std::string Coordinate(double degrees, int degreeDigits, char positive, char negative) {
  const long long hundredths = std::llround(std::fabs(degrees) * 6000.0);
  const std::string number =
      Format("%0*lld%05.2f", degreeDigits, hundredths / 6000, static_cast<double>(hundredths % 6000) / 100.0);
  return number + "," + (degrees >= 0 ? positive : negative);
}

}  // namespace

std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (const char c : body) sum ^= static_cast<unsigned char>(c);
  return "$" + body + Format("*%02X\r\n", sum);
}

NmeaStream::NmeaStream(BoatModel& boat, const BoxState& state) : boat_(boat), state_(state) {}

std::string NmeaStream::Next(std::chrono::duration<double> elapsed, std::chrono::system_clock::time_point utc) {
  boat_.AdvanceTo(elapsed.count());
  if (sinceStatus_ == kSentencesPerStatus) {
    sinceStatus_ = 0;
    return Sentence(Format("PQRVS,%s,%d,%d,%ld", state_.StatusText().c_str(), state_.displayPage, state_.setPage,
                           static_cast<long>(elapsed.count())));
  }
  ++sinceStatus_;
  const int kind = next_;
  next_ = (next_ + 1) % kCycle;
  return Sentence(Make(kind, utc));
}

std::string NmeaStream::Make(int kind, std::chrono::system_clock::time_point utc) const {
  const BoatModel& b = boat_;
  if (kind < BoatModel::kTransducers) {
    const Transducer& t = kTransducers[kind];
    return Format("IIXDR,%c,", t.type) + Format(t.format, b.transducer(kind)) + Format(",%c,%s", t.unit, t.name);
  }
  const std::time_t seconds = std::chrono::system_clock::to_time_t(utc);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  const int centiseconds = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(utc.time_since_epoch()).count() % 1000 / 10);
  const std::string time = Format("%02d%02d%02d.%02d", tm.tm_hour, tm.tm_min, tm.tm_sec, centiseconds);
  const std::string latitude = Coordinate(b.latitude(), 2, 'N', 'S');
  const std::string longitude = Coordinate(b.longitude(), 3, 'E', 'W');
  switch (kind) {
    case kMtw:
      return Format("SDMTW,%.1f,C", b.waterTemperature());
    case kDbt:
      return Format("SDDBT,%.1f,f,%.1f,M,%.1f,F", b.depthMetres() * 3.28084, b.depthMetres(),
                    b.depthMetres() * 0.546807);
    case kVlw:
      return Format("SDVLW,%.1f,N,%.2f,N", b.totalMiles(), b.tripMiles());
    case kVhw:
      return Format("SDVHW,%.1f,T,%.1f,M,%.1f,N,%.1f,K", b.headingTrue(), b.headingMagnetic(), b.speedKnots(),
                    b.speedKnots() * 1.852);
    case kRmc:
      return "GPRMC," + time + ",A," + latitude + "," + longitude +
             Format(",%.1f,%.1f,%02d%02d%02d,%.1f,W", b.speedKnots(), b.headingTrue(), tm.tm_mday, tm.tm_mon + 1,
                    tm.tm_year % 100, b.variation());
    default:
      return "GPGLL," + latitude + "," + longitude + "," + time + ",A";
  }
}

}  // namespace boxsim
