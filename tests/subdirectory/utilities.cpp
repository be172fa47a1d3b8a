// The host's own library, whose target name the guest must not take.
namespace host {

int answer();
int answer() { return 42; }

}  // namespace host
