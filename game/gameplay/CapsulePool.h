#pragma once
// CapsulePool: a marker component of the scene, with no fields and no behaviour.

#include "engine/core/Component.h"

class CapsulePool : public engine::Component {
    DW_COMPONENT(CapsulePool, "CapsulePool")
};
