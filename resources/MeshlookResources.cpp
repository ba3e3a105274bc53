#include "MeshlookResources.h"

#include <QtGlobal>
#include <mutex>

// Outside any namespace: Q_INIT_RESOURCE declares the registration function.
static void registerPictures()
{
    Q_INIT_RESOURCE(meshlook_pictures);
}

void InitMeshlookResources()
{
    static std::once_flag once;
    std::call_once(once, registerPictures);
}
