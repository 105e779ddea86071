#include "MessageErreur.h"

#include "ECarnetModifie.h"
#include "EInOutError.h"

#include <exception>
#include <new>

QString MessageErreurEnCours()
{
    try {
        throw;
    } catch (const EInOutError &erreur) {
        return erreur.Message();
    } catch (const ECarnetModifie &erreur) {
        return erreur.Message();
    } catch (const std::bad_alloc &) {
        // The run-time library's own words for it.
        return QStringLiteral("Out of memory");
    } catch (...) {
        // A library's internal text would tell the user nothing.
        return QStringLiteral("Erreur inattendue\u00A0: l'opération n'a pas abouti");
    }
}
