// The tax-burden table (IBPT): its download from the address the settings give, the reader of
// its published layout, and the refresh of the fiscal classification table once per period.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

class TConexao;
class TDataSet;

// One row of the table: code, exception, kind (0 NCM, 1 NBS service, 2 LC 116 service),
// description, federal rates for national and imported goods, state and municipal rates,
// validity, key, version and source.
struct TIBPTaxItem
{
    QString Codigo;
    QString Excecao;
    int Tipo = 0;
    QString Descricao;
    Currency NacionalFederal;
    Currency ImportadosFederal;
    Currency Estadual;
    Currency Municipal;
    QDate VigenciaInicio;
    QDate VigenciaFim;
    QString Chave;
    QString Versao;
    QString Fonte;
};

class TIBPTax
{
public:
    QString URLDownload;
    QList<TIBPTaxItem> Itens;

    // Downloads the table and reads it; false (Itens empty, Erro set) when the download fails
    // or the text is not the table.
    bool DownloadTabela();
    // Reads the table's text: semicolon-separated, texts in double quotes (a doubled quote
    // inside), a header line first, rates with a decimal comma or point, UTF-8 or Latin-1.
    // A table with no row, a row with too few columns or a rate that is no number is refused
    // as a whole: false and Itens empty.
    bool AbrirTabela(const QByteArray &conteudo);
    QString Erro() const { return m_erro; }

private:
    QString m_erro;
};

// The period of the table: the month divided by 6, truncated (0 January to May, 1 June to
// November, 2 December).
int PeriodoIBPTax(const QDate &dia);

// A secondary server: MYSQL/IDSERV is not 1 and MYSQL/QTDESERV is greater than 1.
bool ServidorSecundario(TConexao &conexao);

// The address of the table of the company's state: infoGeral/IBPTaxURL, by default the
// installation's service ("ServicoIBPTax") followed by the file's path; empty when neither.
QString URLIBPTax(TConexao &conexao, const QString &uf);

enum class TResultadoIBPTax {
    PeriodoAtual,  // the period is the one recorded
    SemUF,         // the company's UF is empty or "EX"
    Secundario,    // a secondary server
    FalhaDownload, // no address, no connection, or not the table: nothing changed
    Atualizado,    // the table is in `ncm` and the period recorded
};

// The refresh of `ncm` from the table, when the period differs from infoGeral/IBPTaxSemestre,
// the UF is set and not "EX" and the server is not secondary: every row but the NBS ones
// updates or adds its code; then the period is recorded and the connection committed. A
// failure on the way rolls back and raises. `zqNcm` is the data module's dataset.
TResultadoIBPTax AtualizaIBPTax(TConexao &conexao, TDataSet &zqNcm, const QString &uf, const QDate &hoje);
