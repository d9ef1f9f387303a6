// Windows has no ISA-L: zlib's inflater stands in for it.
#include "platform/inflater.h"

namespace tarnwell {

std::unique_ptr<TInflater> MakeIsalInflater(TStream& source) { return MakeZlibInflater(source); }

}  // namespace tarnwell
