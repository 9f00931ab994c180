#include "decode/page_keys.h"

namespace decode {

const PageKeyTable& DefaultPageKeys() {
  // The exact texts matter: keys without a comma end a decoding pass.
  static const PageKeyTable keys = {{
      {"$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR"},
      {"$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR,", "$IIXDR"},
      {"$SDVHW,", "$SDVHW,", "$SDVHW,", "$SDVHW,", "$SDDBT,", "$SDDBT", "$SDDBT", "$SDMTW", "$SDMTW"},
      {"$GPRMC,", "$GPRMC,", "$GPRMC,", "$GPRMC,", "$GPRMC,", "$GPRMC,", "", "", ""},
      {"$GPGLL,", "$GPGLL,", "$GPGLL,", "", "", "", "", "", ""},
  }};
  return keys;
}

}  // namespace decode
