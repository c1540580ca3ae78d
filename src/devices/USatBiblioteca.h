// The SAT device maker's library, loaded by the absolute path the settings name: the standard
// SAT function set, each call taking the session number and the activation code and giving back
// the device's reply text (fields separated by "|"). Texts go to the library as the bytes the
// caller encoded and come back as bytes; the driver decides the code page. On x86-64 the two
// calling conventions of the settings are one and the same, so one binding serves both.
#pragma once

#include "devices/UBibliotecaDinamica.h"

#include <QByteArray>
#include <QString>

class TSatBiblioteca
{
public:
    // Loads the library when it is not loaded yet from that path; raises core's Exception with
    // the reason when it may not or cannot be loaded.
    void Carregar(const QString &aCaminho);
    void Liberar();
    bool Carregada() const { return m_biblioteca.Carregada(); }

    // Each raises when the library lacks the export; the reply as the library gave it.
    QByteArray AtivarSAT(int sessao, int subComando, const QByteArray &codigo, const QByteArray &cnpj, int cUF);
    QByteArray ComunicarCertificadoICPBRASIL(int sessao, const QByteArray &codigo, const QByteArray &certificado);
    QByteArray EnviarDadosVenda(int sessao, const QByteArray &codigo, const QByteArray &dados);
    QByteArray CancelarUltimaVenda(int sessao, const QByteArray &codigo, const QByteArray &chave,
                                   const QByteArray &dados);
    QByteArray ConsultarSAT(int sessao);
    QByteArray TesteFimAFim(int sessao, const QByteArray &codigo, const QByteArray &dados);
    QByteArray ConsultarStatusOperacional(int sessao, const QByteArray &codigo);
    QByteArray ConsultarNumeroSessao(int sessao, const QByteArray &codigo, int sessaoConsultada);
    QByteArray ConfigurarInterfaceDeRede(int sessao, const QByteArray &codigo, const QByteArray &dados);
    QByteArray AssociarAssinatura(int sessao, const QByteArray &codigo, const QByteArray &cnpjs,
                                  const QByteArray &assinatura);
    QByteArray AtualizarSoftwareSAT(int sessao, const QByteArray &codigo);
    QByteArray ExtrairLogs(int sessao, const QByteArray &codigo);
    QByteArray BloquearSAT(int sessao, const QByteArray &codigo);
    QByteArray DesbloquearSAT(int sessao, const QByteArray &codigo);
    QByteArray TrocarCodigoDeAtivacao(int sessao, const QByteArray &codigo, int opcao, const QByteArray &novo,
                                      const QByteArray &confirmacao);

private:
    template <class F> F Funcao(const char *nome) const;

    TBibliotecaDinamica m_biblioteca;
    QString m_caminho;
};
