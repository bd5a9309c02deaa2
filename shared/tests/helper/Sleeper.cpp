// Waits for a signal; the restart tests run it under the CarPlay wallpaper's path.
#include <unistd.h>

int main()
{
    for (;;)
        pause();
}
