/*
 * Defines the shared global block and rebuilds it by destruction and fresh construction.
 */
#include "app/state.h"

#include <new>

PlayerState player;

void player_state_reset() {
    player.~PlayerState();
    new (&player) PlayerState();
}
