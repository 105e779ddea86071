#pragma once

// What an operation on a file gave, as a value: nothing wrong, a failed
// system call with its errno, or a refusal of the program's own. The
// French words for each are in TexteIssue; nothing compares messages.
struct TIssue {
    enum TGenre : unsigned char {
        Reussite,
        Systeme,              // Errno says which
        ProprietaireNonRendu, // the file replaced belongs to someone this process cannot give it back to
    };

    TGenre Genre = Reussite;
    int Errno = 0;

    static constexpr TIssue DepuisErrno(int numeroErreur) { return {numeroErreur == 0 ? Reussite : Systeme, numeroErreur}; }
    constexpr bool Reussie() const { return Genre == Reussite; }
};
