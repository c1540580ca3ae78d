// One period of the company's fiscal data turned into the accounting system's import files: the
// record writers run once in a fixed order, their lines joined into up to five files of one
// folder, each ended by its trailer, and the writers' errors gathered into one errors file.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

class TConexao;
class TCAB;
class TPAR;
class TGRP;
class TUND;
class TNOP;
class TPRO;
class TNFM;
class TNVC;
class TCPE;
class TCTC;
class TESI;
class TDSS;

// Lets the screen repaint for that long while the user reads the progress; nothing for 0.
void PausaFortes(int milissegundos);

class TFortes : public QStringList
{
public:
    explicit TFortes(TConexao &conexao);
    ~TFortes();
    TFortes(const TFortes &) = delete;
    TFortes &operator=(const TFortes &) = delete;

    std::unique_ptr<TCAB> CAB;
    std::unique_ptr<TPAR> PAR;
    std::unique_ptr<TGRP> GRP;
    std::unique_ptr<TUND> UND;
    std::unique_ptr<TNOP> NOP;
    std::unique_ptr<TPRO> PRO;
    std::unique_ptr<TNFM> NFM;
    std::unique_ptr<TNVC> NVC;
    std::unique_ptr<TCPE> CPE;
    std::unique_ptr<TCTC> CTC;
    std::unique_ptr<TESI> ESI;
    std::unique_ptr<TDSS> DSS;
    QStringList ArqErros;

    QString NomeSistemaOrigem;
    QString Comentario;
    QDate DataFim;
    QDate DataInicio;
    // Both go into file names: letters, digits, "-" and "_" only.
    QString CodigoFortes;
    QString Estabelecimento;
    bool GerarEntradas = true;
    bool GerarSaidasNF = true;
    bool GerarCTCs = false;
    bool GerarISSEntradas = false;
    bool GerarISSSaidas = false;
    QString RazaoSocial;
    // The full paths this run produced: the files, or the errors file on failure.
    const QStringList &ArqGerados() const { return fArqGerados; }

    // The pause at the start and after each step, so the user can follow the progress.
    int PausaInicio = 1000;
    int PausaPasso = 600;

    // Writes the files into `Caminho` (ending with a separator) and shows the outcome: `Caminho`
    // without errors, else empty. Raises when a file cannot be written or a query fails outside
    // a writer.
    QString Salvar(const QString &Caminho);
    // The notice that the period's archive is on the site; raises the sender's failure.
    void EnvEmail();
    int ContarPassos() const;

    // The bytes of a file: each line in Windows-1252 ended by CR LF. Each character without a
    // form there is written as "?" and named in `semForma` as "line N: U+XXXX".
    static QByteArray Codificar(const QStringList &linhas, QStringList &semForma);
    // A code fit for a file name: letters, digits, "-" and "_", at least one.
    static bool NomeValido(const QString &texto);

private:
    void Passo(const QString &titulo);
    void Juntar(const QStringList &erros);
    void Gravar(const QString &sufixo, const QList<const QStringList *> &partes);
    void SalvarEntradas();
    void SalvarSaidasNF();
    void SalvarCTC();
    void SalvarISSEntradas();
    void SalvarISSSaidas();

    TConexao &m_conexao;
    QString fNomeBase;
    QStringList fArqGerados;
};
