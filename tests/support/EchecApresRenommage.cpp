// Preloaded into a command: once a rename onto the path in
// GRAVOLIN_ECHEC_APRES succeeds, the next malloc fails, as when the system
// has no memory left at that very moment. Shows what a command says when
// something fails just after the step that put a file in place.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

extern "C" {

void *__libc_malloc(std::size_t taille);

namespace {
int Echouer = 0;
}

int rename(const char *ancien, const char *nouveau)
{
    using TRenommer = int (*)(const char *, const char *);
    static const TRenommer vrai = reinterpret_cast<TRenommer>(::dlsym(RTLD_NEXT, "rename"));
    const int resultat = vrai(ancien, nouveau);
    const char *cible = std::getenv("GRAVOLIN_ECHEC_APRES");
    if (resultat == 0 && cible && std::strcmp(cible, nouveau) == 0)
        Echouer = 1;
    return resultat;
}

void *malloc(std::size_t taille)
{
    if (Echouer) {
        Echouer = 0;
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(taille);
}
}
