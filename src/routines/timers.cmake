# The timer arithmetic and the pomodoro, posture and habit rules.
target_sources(halvorn_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HabitMath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PomodoroMath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PostureMath.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TimeMath.cpp
)
