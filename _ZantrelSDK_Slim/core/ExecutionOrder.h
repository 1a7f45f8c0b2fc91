#pragma once
// Execution orders of the kit's classes. The engine reads a class's order from
// DW_EXECUTION_ORDER, so a class states it as DW_EXECUTION_ORDER(eExecutionOrder::GameManager);
// hooks of lower values run first, classes without one count as 0.

struct ExecutionOrderAttribute {
    constexpr explicit ExecutionOrderAttribute(int executionOrder)
        : ExecutionOrder(executionOrder) {}
    const int ExecutionOrder;
};

struct eExecutionOrderBase {
    static constexpr int AdsManager = -80;
    static constexpr int InputManager = -75;
    static constexpr int GameManager = -70;
    static constexpr int MenuManager = -60;
    static constexpr int MenuScreenRef = -55;
    static constexpr int SoundManager = -50;
    static constexpr int Animator = -10;
    static constexpr int CameraBehaviour = 100;
};

/// The game's place for further constants.
struct eExecutionOrder : eExecutionOrderBase {};
