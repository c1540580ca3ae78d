/*
 * Reads and stores rows of the table `aidfs` through a connection that the caller supplies. Both
 * reads name the same column list and pass each row to one reader function, so a record is filled
 * the same way whichever query found it. Storing works on the one record this object holds: the
 * caller fills it through `Registro` and then calls `Gravar`, whose choice between insert and
 * update rests on the record's key alone. The reads build new records and leave the held one as it
 * was.
 */
#include "fiscal/uBloAidfs.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "fiscal/uSqlParametros.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <exception>

namespace P = uSqlParametros;

namespace {

// Each name here is looked up again in `uBloAidfs_Ler` and written in the SET list of `Gravar`, so
// a column added to the table's record has to go into all three.
const char *const uBloAidfs_Colunas =
    "aidf, dtFim, dtInicio, especie, idAidf, numFinal, numInicial, serie, ultimoNumero";

// The query must already stand on a row: both callers call `next()` first.
void uBloAidfs_Ler(const QSqlQuery &q, TAidfDto &a)
{
    const auto c = [&q](const char *n) { return q.value(QLatin1String(n)); };
    a.Aidf = P::LerTexto(c("aidf"));
    a.DtFim = P::LerData(c("dtFim"));
    a.DtInicio = P::LerData(c("dtInicio"));
    a.Especie = P::LerTexto(c("especie"));
    a.IdAidf = int(P::LerInteiro(c("idAidf")));
    a.NumFinal = int(P::LerInteiro(c("numFinal")));
    a.NumInicial = int(P::LerInteiro(c("numInicial")));
    a.Serie = P::LerTexto(c("serie"));
    a.UltimoNumero = int(P::LerInteiro(c("ultimoNumero")));
}

} // namespace

TAidfsBlo::TAidfsBlo(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
    fRegistro = std::make_shared<TAidfDto>();
}

void TAidfsBlo::Clear()
{
    // The record is emptied in place, not replaced, so a caller that kept the pointer from
    // `Registro` sees it emptied too.
    fRegistro->Clear();
}

std::unique_ptr<TListaAidfs> TAidfsBlo::GetAidfsNfvc()
{
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT ") + QLatin1String(uBloAidfs_Colunas) +
                       QStringLiteral("\nFROM aidfs\nWHERE especie = :especie\n"
                                      "  AND dtInicio <= CURDATE()\n  AND dtFim >= CURDATE()\nORDER BY aidf"));
    q.bindValue(QStringLiteral(":especie"), QStringLiteral("NFVC"));
    P::Executar(q);
    auto lista = std::make_unique<TListaAidfs>();
    while (q.next()) {
        auto a = std::make_unique<TAidfDto>();
        uBloAidfs_Ler(q, *a);
        // The list owns the record from here on.
        lista->Add(a.release());
    }
    return lista;
}

TAidfsStrings TAidfsBlo::GetAidfsNfvcToStrings()
{
    TAidfsStrings s;
    s.Lista = GetAidfsNfvc();
    for (const TAidfDto *a : *s.Lista) {
        // Texts are added in list order, which keeps index i the same in both: IdAidf 7 with Aidf
        // "123" gives "[7] 123".
        s.Strings << QLatin1Char('[') + QString::number(a->IdAidf) + QStringLiteral("] ") + a->Aidf;
    }
    return s;
}

void TAidfsBlo::Gravar()
{
    TAidfDto &a = *fRegistro;
    // Decided before `NovoId` fills the key: afterwards IdAidf no longer tells an insert from an
    // update, and the SQL text, the `:chave` binding and the error path still need to know.
    const bool inserir = a.IdAidf <= 0;
    try {
        QSqlQuery q = P::NovaConsulta(*fConector);
        if (inserir) {
            a.IdAidf = int(P::NovoId(*fConector, QStringLiteral("aidfs")));
        }
        // An update finds its row by key: the number text may repeat across species and series.
        P::Preparar(q,
                    QLatin1String(inserir ? "INSERT INTO aidfs\n" : "UPDATE aidfs\n") +
                        QStringLiteral("SET aidf = :aidf, dtFim = :dtFim, dtInicio = :dtInicio, especie = :especie,\n"
                                       "  idAidf = :idAidf, numFinal = :numFinal, numInicial = :numInicial,\n"
                                       "  serie = :serie, ultimoNumero = :ultimoNumero") +
                        (inserir ? QString() : QStringLiteral("\nWHERE idAidf = :chave")));
        q.bindValue(QStringLiteral(":aidf"), P::Texto(a.Aidf));
        q.bindValue(QStringLiteral(":dtFim"), P::Data(a.DtFim));
        q.bindValue(QStringLiteral(":dtInicio"), P::Data(a.DtInicio));
        q.bindValue(QStringLiteral(":especie"), P::Texto(a.Especie));
        q.bindValue(QStringLiteral(":idAidf"), a.IdAidf);
        q.bindValue(QStringLiteral(":numFinal"), a.NumFinal);
        q.bindValue(QStringLiteral(":numInicial"), a.NumInicial);
        q.bindValue(QStringLiteral(":serie"), P::Texto(a.Serie));
        q.bindValue(QStringLiteral(":ultimoNumero"), a.UltimoNumero);
        // Only the update's text has the `:chave` marker.
        if (!inserir) {
            q.bindValue(QStringLiteral(":chave"), a.IdAidf);
        }
        P::Executar(q);
    } catch (const std::exception &e) {
        if (inserir) {
            // The key drawn for the failed insert is dropped; if it stayed, the next `Gravar`
            // would take the record for a stored one and run an update.
            a.IdAidf = 0;
        }
        Exception::raiseWithPrefix(QStringLiteral("TAidfsBlo.Gravar: Erro ao Gravar AIDF."), P::Mensagem(e));
    }
}

std::unique_ptr<TAidfDto> TAidfsBlo::SelectByAidf(const QString &aidf)
{
    QSqlQuery q = P::NovaConsulta(*fConector);
    q.setForwardOnly(true);
    P::Preparar(q, QStringLiteral("SELECT ") + QLatin1String(uBloAidfs_Colunas) +
                       QStringLiteral("\nFROM aidfs\nWHERE aidf = :aidf"));
    q.bindValue(QStringLiteral(":aidf"), P::Texto(aidf));
    P::Executar(q);
    if (!q.next()) {
        return nullptr;
    }
    auto a = std::make_unique<TAidfDto>();
    uBloAidfs_Ler(q, *a);
    return a;
}
