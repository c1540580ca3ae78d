// The program update: asks the update service whether a newer build exists for this company
// and product, downloads the package, checks its digest and its signature, unpacks it and
// starts the updater it holds; and the update lock (table `block`) that keeps the other
// workstations out while one workstation updates.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TConexao;

enum TTipoAtualizador { Manual = 0, Automatica = 1 };

enum TSituacaoAtualizacao {
    saSemAtualizacao = 0,
    saAtualizacaoPendente = 1,
    saAtualizando = 2,
    saAtualizacaoConcluida = 3,
};

struct TRetornoAtualizacao
{
    TSituacaoAtualizacao Situacao = saSemAtualizacao;
    QString Mensagem;
};

// The updater's start: program, arguments and the lines written to its standard input.
struct TComandoAtualizador
{
    QString Programa;
    QStringList Argumentos;
    QStringList Entrada; // the secrets: never on the command line
    QString Pasta;       // its working folder
};

class TAtualizador
{
public:
    TAtualizador();

    TConexao *Conector = nullptr; // the shared connection, not owned
    int VersaoBD = 0;             // the program's schema version (TDefZUVO::VersaoBDPrograma)
    QString CNPJ;                 // the company's CNPJ, punctuation allowed
    // Ends the program once the updater runs; QCoreApplication::quit unless replaced.
    std::function<void()> Encerrar;

    // The update check. Off unless the installation setting "AtualizacaoAtiva" is "True" or "1";
    // the package must carry a valid signature of the installation's "ChaveAtualizacao" key
    // (an Ed25519 or RSA public key, DER in Base64), and without a key no package is accepted.
    // Failures release this workstation's lock and raise "TAtualizador.Execute: \r" + message.
    TRetornoAtualizacao Execute(TTipoAtualizador tipo);

    // True when no other workstation holds the lock; a failing read counts as true.
    bool ChecaPermissaoConexao();
    // Removes this workstation's lock (left by an interrupted update) and commits; a lock of
    // another workstation stays.
    void LiberaConexoes();
    // Takes the lock in one atomic step; true when this workstation holds it afterwards,
    // false when another one does. Commits.
    bool BloquearConexoes();

    // The package file: the temporary folder, "Atualizador", the product code and ".zlib".
    QString ArquivoDestino() const { return fArquivoDestino; }
    // The folder the package is unpacked into.
    QString PastaAtualizador() const;
    // The program folder as the updater's argument: blank as "|", colon as "^", backslash as "~".
    static QString CodificarPasta(const QString &pasta);
    TComandoAtualizador ComandoAtualizador() const;
    // The identification line sent to the service (before percent-encoding), scrambled with
    // the given key (1..5) and table (5..8) behind their two marker characters.
    QString LinhaIdentificacao(int chave, int tabela) const;
    // True when `assinatura` is a valid signature of the file's bytes under the public key
    // (Base64 DER); false for an empty or unreadable key.
    static bool AssinaturaValida(const QString &arquivo, const QByteArray &assinatura, const QString &chavePublica);

private:
    bool Baixar(const QString &url, const QString &arquivo);
    bool ExecutarAtualizador();

    QString fArquivoDestino;
    QString fMD5;
};
