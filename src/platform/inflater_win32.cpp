// On Windows the program inflates with zlib.
#include "platform/inflater.h"

namespace tarnwell {

std::unique_ptr<TInflater> MakeInflater(TStream& source) { return MakeZlibInflater(source); }

}  // namespace tarnwell
