#pragma once
// CapsulePlaceholder: stands in for a capsule of a level template until the courses are built.
// It adds itself to the level's capsule count when it starts, which is all the level session
// needs from a course.

#include "engine/core/Component.h"

class CapsulePlaceholder : public engine::Component {
    DW_COMPONENT(CapsulePlaceholder, "CapsulePlaceholder")

public:
    void OnStarted() override;
};
