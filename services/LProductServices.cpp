#include "services/LProductServices.h"

namespace {

LProductServices theDefault;
LProductServices* theInstalled = nullptr;

}  // namespace

LProductServices& LGetProductServices() { return theInstalled ? *theInstalled : theDefault; }

LProductServices* LSetProductServices(LProductServices* services) {
    LProductServices* previous = theInstalled;
    theInstalled = services;
    return previous;
}
