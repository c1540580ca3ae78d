// The manifest list's stand-ins: a scripted back-end whose sends, consults and events a test
// writes, and a stored manifest being built that the builder turns into a valid manifest.
#pragma once

#include "ManifestoTeste.h"
#include "fiscal/UEmissorMDFe.h"

#include <QString>
#include <functional>

namespace ListaManifestoTeste {

// The scripted back-end with the event and duplicate answers a test writes too.
class EmissorLista : public ManifestoTeste::EmissorScript
{
public:
    bool duplicidade = false;
    TReturnBoolean verificar;
    TReturnInteger cancelar, encerrar;
    QString motivo;
    int uf = 0, cidade = 0;
    static TEmissorMDFe *Obter(TConexao &c, TTipoOperacao t) { return CreateInstance<EmissorLista>(c, t); }
    TReturnInteger CancelarMDFe(const QString &m) override
    {
        motivo = m;
        ++cancelamentos;
        if (aoEvento) {
            aoEvento();
        }
        RetornoEvento =
            QByteArrayLiteral("<procEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"/>");
        return cancelar;
    }
    TReturnInteger EncerrarMDFe(int u, int c) override
    {
        uf = u;
        cidade = c;
        ++encerramentos;
        if (aoEvento) {
            aoEvento();
        }
        RetornoEvento =
            QByteArrayLiteral("<procEventoMDFe xmlns=\"http://www.portalfiscal.inf.br/mdfe\" versao=\"3.00\"/>");
        return encerrar;
    }
    // The events sent, and what runs while one is on its way (another workstation acting).
    int cancelamentos = 0, encerramentos = 0;
    std::function<void()> aoEvento;
    TReturnBoolean VerificarMDFe() override
    {
        if (!verificar.HasError && !GetACBrMDFe()->Manifestos.isEmpty()) {
            GetACBrMDFe()->Manifestos.first().Protocolo =
                ManifestoTeste::Protocolo(GetACBrMDFe()->Manifestos.first().Chave());
        }
        return verificar;
    }
    bool DuplicidadeMDFe() override { return duplicidade; }
    TReturnBoolean servico;
    TReturnBoolean ConsultaServico() override { return servico; }

    // What the authority answers each send and each consult: 'A' authorised (with the key
    // asked), 'R' refused, '-' no answer, '?' the key unknown.
    QString respostas, consultasRoteiro;
    // Runs while a manifest is on its way (another workstation acting meanwhile).
    std::function<void()> aoTransmitir;

protected:
    static TSituacaoMDFe Resposta(QChar c, const QString &chave)
    {
        TSituacaoMDFe s;
        if (c == QLatin1Char('A')) {
            s.Estado = TSituacaoMDFe::TEstado::Autorizada;
            s.Protocolo = ManifestoTeste::Protocolo(chave);
        } else if (c == QLatin1Char('R')) {
            s.Estado = TSituacaoMDFe::TEstado::Encerrada;
            s.cStat = QStringLiteral("539");
            s.xMotivo = QStringLiteral("Rejeição: duplicidade");
        } else if (c == QLatin1Char('?')) {
            s.Estado = TSituacaoMDFe::TEstado::Desconhecida;
        }
        return s;
    }
    TSituacaoMDFe TransmitirMDFe(const TManifestoMDFe &m, const QByteArray &xml, int lote) override
    {
        ManifestoTeste::EmissorScript::TransmitirMDFe(m, xml, lote);
        if (aoTransmitir) {
            aoTransmitir();
        }
        const QChar c = respostas.isEmpty() ? QLatin1Char('-') : respostas.at(0);
        respostas.remove(0, 1);
        return Resposta(c, m.Chave());
    }
    TSituacaoMDFe ConsultarSituacao(const QString &chave) override
    {
        ++nConsultas;
        const QChar c = consultasRoteiro.isEmpty() ? QLatin1Char('-') : consultasRoteiro.at(0);
        consultasRoteiro.remove(0, 1);
        return Resposta(c, chave);
    }
};

// A manifest being built, without a number: loading in São Paulo, unloading in Rio with one NF-e,
// a traction truck and a driver (person 903, cities 3550308 and 3304557, series 50 must exist).
inline void Manifesto(const std::function<void(const QString &)> &exec, qint64 id,
                      const QString &dtEmissao = QStringLiteral("2026-03-09"),
                      const QString &situacao = QStringLiteral("M"))
{
    exec(QStringLiteral("INSERT INTO manifesto (idManifesto, dtEmissao, hrEmissao, situacao, tpEmit, UFIni, UFFim, "
                        "RNTRC, idAidf, serie, vCarga, pesoCarga) VALUES (%1, '%2', '09:00:00', '%3', 2, "
                        "'SP', 'RJ', '44556677', 50, '1', 1500.50, 320.125)")
             .arg(id)
             .arg(dtEmissao, situacao));
    exec(QStringLiteral("INSERT INTO cidade_manifesto (idCidadeManifesto, idManifesto, codCidade, tipo) VALUES "
                        "(%1, %2, '3550308', 'C'), (%3, %2, '3304557', 'D')")
             .arg(id * 10 + 1)
             .arg(id)
             .arg(id * 10 + 2));
    exec(QStringLiteral("INSERT INTO nfe_manifesto (idNfeManifesto, idCidadeManifesto, chaveNFe) VALUES "
                        "(%1, %1, '35260311222333000181550010000001231000000017')")
             .arg(id * 10 + 2));
    exec(QStringLiteral("INSERT INTO veiculos (idVeiculo, idManifesto, tipo, cInt, UF, placaVeiculo, RENAVAM, tara, "
                        "capKG, capM3, tpRod, tpCar) VALUES (%1, %2, 'T', 'CAM01', 'SP', 'ABC1D23', '12345678901', "
                        "8000, 15000, 60, '3', '2')")
             .arg(id * 10 + 1)
             .arg(id));
    exec(QStringLiteral("INSERT INTO motorista (idManifesto, idPessoa) VALUES (%1, 903)").arg(id));
}

} // namespace ListaManifestoTeste
