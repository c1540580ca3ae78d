// Prospecting visits (`prospeccao`, rows that arrive from outside the program): the captions of
// their state, reaction and quote request, the filter of the list and of the report as bound
// conditions, the map marker of a visit, the seller linked to an operator and the save rule.
#pragma once

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class TConexao;

// "Aguardando", "Negociando", "Cancelada", "Finalizada" for A, N, C, F in any case; empty otherwise.
QString SituacaoProspeccao(const QString &status);
// The codes in the order the screens offer them.
QStringList CodigosSituacaoProspeccao();
// "Indiferente", "Receptivo", "Demonstrou Interesse", "Outros" for 0 to 3; empty otherwise.
QString ReacaoProspeccao(const QVariant &reacao);
QStringList ReacoesProspeccao();
// "Sim" for "S", "Não" for anything else (NULL too).
QString OrcamentoProspeccao(const QVariant &solicitouOrcamento);

struct TFiltroProspeccao
{
    QDate Inicio;
    QDate Fim;
    std::optional<qint64> IdVendedor;
    int SolOrcamento = 0; // 0 "Todos", 1 "Sim", 2 "Não"
    int Situacao = 0;     // 0 "Todos", 1..4 A, N, C, F
    int Reacao = 0;       // 0 "Todos", 1..4 reactions 0..3
};
// The conditions on alias `pr` (joined together with AND) and their values.
QStringList CondicoesProspeccao(const TFiltroProspeccao &filtro, QVariantMap &parametros);

// One line of the map page: "lat,long|name\nseller dd/MM/yyyy hh:mm:ss" (a backslash and an n).
QString MarcadorProspeccao(const QString &coordenadas, const QString &nome, const QString &nomeVendedor,
                           const QDate &data, const QTime &hora);

// The seller linked to an operator (the first person that sells in his sectors), if any.
std::optional<qint64> VendedorDoOperadorProspeccao(TConexao &conexao, int idOperador);

// A visit that asked for a quote needs its sale: the refusal's text, or empty when it may be saved.
QString ConferirVendaProspeccao(const QVariant &solicitouOrcamento, const QVariant &idVenda);

// The report's statement as designed (its WHERE open for the filter's conditions, alias `pr`).
QStringList SqlBaseRelatorioProspeccao();
