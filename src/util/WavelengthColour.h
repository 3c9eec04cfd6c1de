#pragma once

namespace tarvik {

// Colour of visible light: red, green and blue intensities from 0 to 1 for a
// wavelength in nanometres (380 to 780; black outside), with intensity
// falling off towards both ends and a gamma of 0.8. Any thread.
void PWavelengthToRGB(float (&rgb)[3], double wavelength);

} // namespace tarvik
