/*
 * A GigE Vision camera emulator for the tests and benchmarks: Aravis's
 * emulator on one network interface (loopback by default), until SIGINT or
 * SIGTERM.
 *
 *   corvex_fake_gige [-i INTERFACE] [-s SERIAL] [-g GENICAM_XML] [-r FRAME_RATE]
 *
 * Prints "ready" on stdout once the camera answers on the network. Run it only
 * inside a network namespace that holds nothing but the loopback interface:
 * it answers discovery broadcasts and sends image packets.
 */

#include <arv.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static volatile sig_atomic_t stop_requested = 0;

static void on_signal(int signal_number)
{
    (void)signal_number;
    stop_requested = 1;
}

int main(int argc, char** argv)
{
    const char* interface_name = "lo";
    const char* serial = "GV01";
    const char* genicam = nullptr;
    double frame_rate = 0.0;
    int option;
    while ((option = getopt(argc, argv, "i:s:g:r:")) != -1)
    {
        switch (option)
        {
        case 'i': interface_name = optarg; break;
        case 's': serial = optarg; break;
        case 'g': genicam = optarg; break;
        case 'r': frame_rate = atof(optarg); break;
        default:
            fprintf(stderr, "usage: %s [-i INTERFACE] [-s SERIAL] [-g GENICAM_XML] [-r FRAME_RATE]\n", argv[0]);
            return 2;
        }
    }
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    ArvGvFakeCamera* camera = arv_gv_fake_camera_new_full(interface_name, serial, genicam);
    if (camera == nullptr || !arv_gv_fake_camera_is_running(camera))
    {
        fprintf(stderr, "corvex_fake_gige: cannot start the emulator on %s\n", interface_name);
        if (camera != nullptr)
            g_object_unref(camera);
        return 1;
    }
    if (frame_rate > 0.0)
        arv_fake_camera_set_trigger_frequency(arv_gv_fake_camera_get_fake_camera(camera), frame_rate);
    printf("ready\n");
    fflush(stdout);
    while (!stop_requested)
        usleep(20000);
    g_object_unref(camera);
    return 0;
}
