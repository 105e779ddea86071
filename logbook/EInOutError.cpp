/*
 * Maps errno values and file operation issues to a small set of classic codes and their English
 * messages. Depuis and DepuisErrno both rely on Classique for the code, then attach the detailed
 * issue, which Errno consults before falling back on the code.
 */
#include "EInOutError.h"

#include <cerrno>

namespace {

std::string MessagePour(int code)
{
    switch (code) {
    case EInOutError::FichierIntrouvable: return "File not found";
    case EInOutError::NomInvalide: return "Invalid filename";
    case EInOutError::TropDeFichiersOuverts: return "Too many open files";
    case EInOutError::AccesRefuse: return "File access denied";
    case EInOutError::LectureAuDela: return "Read beyond end of file";
    case EInOutError::DisquePlein: return "Disk full";
    default: return "I/O error " + std::to_string(code);
    }
}

}

EInOutError::EInOutError(int code)
    : std::runtime_error(MessagePour(code))
    , Code_(code)
{
}

EInOutError::EInOutError(const std::string &message)
    : std::runtime_error(message)
{
}

EInOutError EInOutError::Depuis(const TIssue &issue)
{
    // An issue that is not the system's reads as AccesRefuse. Storing the issue itself keeps its
    // Genre, which Errno tests first.
    EInOutError erreur = issue.Genre == TIssue::Systeme ? DepuisErrno(issue.Errno) : EInOutError(AccesRefuse);
    erreur.Issue_ = issue;
    return erreur;
}

EInOutError EInOutError::DepuisErrno(int numeroErreur)
{
    // Classique folds several errno values into one code: EROFS and EACCES both read "File access
    // denied". Issue_ is what keeps the number they came from.
    EInOutError erreur = Classique(numeroErreur);
    erreur.Issue_ = TIssue::DepuisErrno(numeroErreur);
    return erreur;
}

EInOutError EInOutError::Classique(int numeroErreur)
{
    switch (numeroErreur) {
    case ENOENT:
        return EInOutError(FichierIntrouvable);
    case ENAMETOOLONG:
    case ENOTDIR:
    case EINVAL:
        return EInOutError(NomInvalide);
    case EMFILE:
    case ENFILE:
        return EInOutError(TropDeFichiersOuverts);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: // a folder where the logbook should be: nothing to open
        return EInOutError(AccesRefuse);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return EInOutError(DisquePlein);
    default:
        // Some errno values share a number with a classic code (EIO is 5,
        // EINTR 4): the message must still name the system's error.
        return EInOutError("I/O error " + std::to_string(numeroErreur));
    }
}

QString EInOutError::Message() const
{
    return QString::fromLatin1(what());
}

int EInOutError::Errno() const
{
    if (Issue_.Genre == TIssue::Systeme)
        return Issue_.Errno;
    if (Issue_.Genre == TIssue::ProprietaireNonRendu)
        return EPERM;
    // The way back from a code gives one representative: NomInvalide, which Classique also uses
    // for ENAMETOOLONG and ENOTDIR, becomes EINVAL.
    switch (Code_) {
    case FichierIntrouvable: return ENOENT;
    case NomInvalide: return EINVAL;
    case TropDeFichiersOuverts: return EMFILE;
    case AccesRefuse: return EACCES;
    case DisquePlein: return ENOSPC;
    default: return 0;
    }
}
