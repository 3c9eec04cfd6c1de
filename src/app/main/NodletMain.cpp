#include "app/NodletApp.h"

wxIMPLEMENT_APP(tarvik::NodletApp);
