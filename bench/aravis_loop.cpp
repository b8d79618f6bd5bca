/*
 * Aravis's own acquisition loop, for comparison in bench/bench_gige.py: opens
 * the first GigE Vision camera with the given serial number, sets it to the
 * given width, height and Mono8 at its highest frame rate, and counts the
 * complete frames that arrive in the given number of seconds.
 *
 *   corvex_aravis_loop SERIAL WIDTH HEIGHT SECONDS
 *
 * Prints "frames=<n> seconds=<s> cpu=<process CPU seconds> failed=<frames with
 * errors> underruns=<packets of frames that found no buffer>". Run only inside a
 * network namespace that holds nothing but the loopback interface.
 */

#include <arv.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int Fail(const char* what, GError* error) {
  std::fprintf(stderr, "corvex_aravis_loop: %s: %s\n", what,
               error != nullptr ? error->message : "failed");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s SERIAL WIDTH HEIGHT SECONDS\n", argv[0]);
    return 2;
  }
  const std::string serial = argv[1];
  const int width = std::atoi(argv[2]);
  const int height = std::atoi(argv[3]);
  const double seconds = std::atof(argv[4]);
  GError* error = nullptr;
  ArvInterface* gige = arv_gv_interface_get_instance();
  arv_interface_update_device_list(gige);
  std::string id;
  for (unsigned i = 0; i < arv_interface_get_n_devices(gige); ++i)
    if (serial == arv_interface_get_device_serial_nbr(gige, i))
      id = arv_interface_get_device_id(gige, i);
  if (id.empty()) return Fail("no camera with that serial number", nullptr);
  ArvDevice* device = arv_interface_open_device(gige, id.c_str(), &error);
  if (device == nullptr) return Fail("open", error);
  arv_device_set_integer_feature_value(device, "Width", width, &error);
  arv_device_set_integer_feature_value(device, "Height", height, &error);
  arv_device_set_string_feature_value(device, "PixelFormat", "Mono8", &error);
  double minimum = 0, maximum = 0;
  arv_device_get_float_feature_bounds(device, "AcquisitionFrameRate", &minimum, &maximum, &error);
  arv_device_set_float_feature_value(device, "AcquisitionFrameRate", maximum, &error);
  if (error != nullptr) return Fail("settings", error);
  const gint64 payload = arv_device_get_integer_feature_value(device, "PayloadSize", &error);
  ArvStream* stream = arv_device_create_stream(device, nullptr, nullptr, &error);
  if (stream == nullptr) return Fail("stream", error);
  for (int i = 0; i < 16; ++i)
    arv_stream_push_buffer(stream, arv_buffer_new(static_cast<size_t>(payload), nullptr));
  arv_device_execute_command(device, "AcquisitionStart", &error);
  const double cpuStart = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  long frames = 0;
  while (std::chrono::steady_clock::now() < end) {
    ArvBuffer* buffer = arv_stream_timeout_pop_buffer(stream, 100000);
    if (buffer == nullptr) continue;
    if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) ++frames;
    arv_stream_push_buffer(stream, buffer);
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = ProcessCpuSeconds() - cpuStart;
  guint64 completed = 0, failures = 0, underruns = 0;
  arv_stream_get_statistics(stream, &completed, &failures, &underruns);
  arv_device_execute_command(device, "AcquisitionStop", nullptr);
  g_object_unref(stream);
  g_object_unref(device);
  std::printf("frames=%ld seconds=%.3f cpu=%.3f failed=%llu underruns=%llu\n", frames, elapsed, cpu,
              static_cast<unsigned long long>(failures),
              static_cast<unsigned long long>(underruns));
  return 0;
}
