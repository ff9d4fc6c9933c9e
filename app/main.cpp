// RadioTolk: no arguments; works in the current directory.
#include "app/player.h"
#include "platform/kernel32/kernel32.h"

int main() {
    player_start();
    while (main_loop_turn()) {
    }
    ExitProcess(0);
}
