// Speed buttons: flat buttons; here a hidden trigger whose Click runs its handler.
#pragma once

#include "Controls.h"

namespace toolkit {

class TSpeedButton : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  void Paint(plat::TPixelBuffer& target, const plat::TRect& clip) override;
};

}  // namespace toolkit
