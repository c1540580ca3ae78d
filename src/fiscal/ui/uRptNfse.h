// The printed provisional service receipt (RPS) of a service document: one Letter page per item
// that is not cancelled, of a document that is not cancelled, with the provider (the company),
// the taker, the service, the place it was rendered, the ISS and the federal taxes. The
// municipality in the heading is the setting NFSe/Municipio.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TConexao;
class TDataSet;
class TReport;

class TrptNfse
{
public:
    // On the shared connection when none is given.
    explicit TrptNfse(TConexao *conexao = nullptr);
    ~TrptNfse();

    QString fID;       // the idServico to print
    QList<int> fItens; // item numbers; empty for every item
    QStringList sSQL;  // the query as designed

    // Prints through the report preview; with no row the warning "Não existe dados para
    // exibir." (Aviso) and false.
    bool Execute(QWidget *parent = nullptr);
    // The pages for the report layer, over the rows of the query (opened by Montar).
    void Montar(TReport &r);

private:
    TConexao *m_conexao;
    std::unique_ptr<TDataSet> zqServicos;
};
