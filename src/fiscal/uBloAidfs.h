// Table access of the numbering authorisations (aidfs) over the shared connection: the valid
// authorisations of paper consumer notes, one authorisation by its number text, and storing
// one. Nothing here commits.
#pragma once

#include "fiscal/uDtoAidfs.h"

#include <QStringList>
#include <memory>

class TConexao;

// Coded items "[idAidf] aidf", each with its record: Objects(i) belongs to Strings[i]. The
// records live in the shared list, so they stay valid while any copy of this is kept.
struct TAidfsStrings
{
    QStringList Strings;
    std::shared_ptr<TListaAidfs> Lista;
    TAidfDto *Objects(qsizetype aIndex) const { return Lista->GetObject(aIndex); }
    qsizetype Count() const { return Strings.size(); }
};

class TAidfsBlo
{
public:
    // Raises EParamError "Informe um conector" without a connection.
    explicit TAidfsBlo(TConexao *conector);
    TAidfsBlo(const TAidfsBlo &) = delete;
    TAidfsBlo &operator=(const TAidfsBlo &) = delete;

    // The record outlives this object for a caller that keeps it.
    std::shared_ptr<TAidfDto> Registro() const { return fRegistro; }
    void Clear();

    // The "NFVC" authorisations valid on the server's date (start and end inclusive; a
    // missing date never qualifies), ordered by their number text; empty when none.
    std::unique_ptr<TListaAidfs> GetAidfsNfvc();
    TAidfsStrings GetAidfsNfvcToStrings();
    // Inserts Registro under a new key from getId when IdAidf <= 0, else updates its own row
    // by key. Raises Exception "TAidfsBlo.Gravar: Erro ao Gravar AIDF." with the cause; a
    // failed insert leaves IdAidf at 0, a failed update keeps the key.
    void Gravar();
    // A new record from the row whose aidf is the text; null when none. Registro is untouched.
    std::unique_ptr<TAidfDto> SelectByAidf(const QString &aidf);

private:
    TConexao *fConector;
    std::shared_ptr<TAidfDto> fRegistro;
};
