#pragma once

#include "IssueFichier.h"

#include <QString>

#include <stdexcept>
#include <string>

// The one error that every failed file operation raises. Codes and messages
// are those the user of a classic Windows logbook is used to reading.
class EInOutError : public std::runtime_error {
public:
    enum : int {
        FichierIntrouvable = 2,
        NomInvalide = 3,
        TropDeFichiersOuverts = 4,
        AccesRefuse = 5,
        LectureAuDela = 100,
        DisquePlein = 101,
    };

    explicit EInOutError(int code);

    // Builds the error for a failed system call from its errno value.
    static EInOutError DepuisErrno(int numeroErreur);
    // The same for what a file operation gave (a refusal of the program's
    // own is "File access denied").
    static EInOutError Depuis(const TIssue &issue);

    QString Message() const;
    // What failed, for the French words of gravolin-carnet and of the
    // window's explanations: the message is the classic one.
    const TIssue &Issue() const { return Issue_; }
    // The errno it stands for, to find its French words: the system's
    // when it has one, else the nearest to the classic code (0 for a read
    // beyond the end of the file).
    int Errno() const;

private:
    EInOutError(const std::string &message);
    static EInOutError Classique(int numeroErreur);
    int Code_ = 0; // the classic code; 0 for "I/O error N"
    TIssue Issue_;
};
