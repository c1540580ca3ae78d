#include "devices/USatFactory.h"

#include "core/Exception.h"
#include "core/RegimeCRT.h"
#include "core/TextHelpers.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "devices/Blo.ConfigSAT.h"
#include "devices/USatACBr.h"
#include "devices/USatIntegrador.h"
#include "shell/UVariaveisGlobais.h"

#include <QDateTime>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>

namespace USatFactory {

QMap<int, TSatFactory::TCriarDriver> &Drivers()
{
    static QMap<int, TSatFactory::TCriarDriver> drivers;
    return drivers;
}

QString ComSeparador(const QString &pasta)
{
    return pasta.isEmpty() || pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

std::unique_ptr<TConfigSat> ConfigSat(ConfigSAT::TSatConfig &cfg)
{
    auto c = std::make_unique<TConfigSat>();
    c->Modelo = cfg.Modelo();
    c->ArqLog = cfg.ArqLog();
    c->NomeDLL = cfg.NomeDLL();
    c->CodigoAtivacao = cfg.CodigoAtivacao();
    c->NumeroCaixa = cfg.NumeroCaixa();
    c->TpAmb = cfg.TpAmb();
    // The company's CNPJ as stored: an alphanumeric one keeps its letters, in upper case.
    c->Emitente.CNPJ = Empresa.CNPJ.trimmed().toUpper();
    c->Emitente.IE = PadLeft(Empresa.IE, QStringLiteral("0"), 12);
    c->Emitente.IM = Empresa.IM;
    // The coupon's ICMS groups follow the codes the company's regime stores (CSTs under CRT 2 and
    // 3, CSOSNs under CRT 1 and 4), also where the stored setting was written before CRT 2 took
    // CSTs; only without a regime in the company record does the setting decide.
    const int crt = Empresa.CRT;
    c->Emitente.RegTrib = crt >= 1 && crt <= 4 ? (RegimeCRT::UsaCST(crt) ? rtNormal : rtSimplesNacional)
                                               : cfg.RegTrib();
    c->Emitente.RegTribIssqn = cfg.RegTribIssqn();
    c->Emitente.RateioIssqn = cfg.IndRateioIssqn();
    c->CnpjSH = cfg.CnpjSoftwareHousePara(c->Emitente.CNPJ);
    c->PaginaDeCodigo = cfg.PaginaDeCodigo();
    c->EhUTF8 = true;
    c->versaoDadosEnt = cfg.versaoDadosEnt();
    c->SalvarCFe = false;
    c->SalvarCFeCanc = false;
    c->SalvarEnvio = false;
    c->SepararPorMes = false;
    c->Assinatura = cfg.Assinatura();
    const QString base = ComSeparador(cfg.DiretorioXML());
    c->DirArquivoEnvio = base + QStringLiteral("CF-e/Env/");
    c->DirArquivoAut = base + QStringLiteral("CF-e/Aut/");
    c->DirArquivoCanc = base + QStringLiteral("CF-e/Canc/");
    c->DirInput = cfg.IntegradorInput();
    c->DirOutput = cfg.IntegradorOutput();
    c->ChaveAcessoValidador = cfg.ChaveAcessoValidador();
    return c;
}

std::unique_ptr<TConfigRede> ConfigRede(ConfigSAT::TRede &rede)
{
    auto r = std::make_unique<TConfigRede>();
    r->tipoInter = rede.tipoInter();
    r->SSID = rede.SSID();
    r->Criptografia = rede.Criptografia();
    r->codigo = rede.codigo();
    r->Lan.Tipo = rede.Lan()->Tipo();
    r->Lan.DNS1 = rede.Lan()->DNS1();
    r->Lan.DNS2 = rede.Lan()->DNS2();
    r->Lan.GW = rede.Lan()->GW();
    r->Lan.IP = rede.Lan()->IP();
    r->Lan.Mask = rede.Lan()->Mask();
    r->usuario = rede.usuario();
    r->senha = rede.senha();
    r->Proxy.Proxy = rede.Proxy()->Proxy();
    r->Proxy.Ip = rede.Proxy()->Ip();
    r->Proxy.Porta = rede.Proxy()->Porta();
    r->Proxy.Senha = rede.Proxy()->Senha();
    r->Proxy.Usuario = rede.Proxy()->Usuario();
    return r;
}

// The driver as the shell holds it: SatAtual, and the main menu's SAT operations over it.
class TSatAtual : public ISatAtual, public ISatMenu
{
public:
    explicit TSatAtual(ISat sat) : m_sat(std::move(sat)) {}
    // The sessions were drawn on the connection the holder was made for: none after it.
    ~TSatAtual() override { TSat::SetGeradorSessao({}); }

    const ISat &Sat() const { return m_sat; }

    QString AtualizarSoftwareSAT() override { return m_sat->AtualizarSoftwareSAT(); }
    void ExtrairLogs(const QString &arquivo) override { m_sat->ExtrairLogs(arquivo); }
    void ComunicarSertificado(const QString &arquivo) override { m_sat->ComunicarSertificado(arquivo); }
    void BloquearSat() override { m_sat->BloquearSat(); }
    void DesbloquearSat() override { m_sat->DesbloquearSat(); }
    // The menu shows the reply, whatever the test's outcome.
    void TesteFimAFim() override { m_sat->TesteFimAFim(); }
    QString ConsultarSat() override { return m_sat->ConsultarSat(); }

    TStatusOperacionalSat GetStatusOperacional() override
    {
        const std::unique_ptr<TSatStatus> s = m_sat->GetStatusOperacional();
        TStatusOperacionalSat r;
        if (!s) {
            return r;
        }
        r.NSERIE = s->NumeroSerie();
        r.LAN_MAC = s->LanMac();
        r.STATUS_LAN = s->StatusLanToStr();
        r.NIVEL_BATERIA = s->NivelBateriaToStr();
        r.MT_TOTAL = s->MtTotal();
        r.MT_USADA = s->MtUsada();
        r.DH_ATUAL = s->DhAtual();
        r.VER_SB = s->VersaoSB();
        r.VER_LAYOUT = s->VersaoLayout();
        r.ULTIMO_CFe = s->UltimoCFe();
        r.LISTA_INICIAL = s->ListaInicial();
        r.LISTA_FINAL = s->ListaFinal();
        r.DH_CFe = s->DhCFe();
        r.DH_ULTIMA = s->DhUltima();
        r.CERT_EMISSAO = s->CertEmissao().date();
        r.CERT_VENCIMENTO = s->CertVencimento().date();
        r.ESTADO_OPERACAO = s->EstadoOperacaoToStr();
        return r;
    }

    TRespostaSat GetResposta() override
    {
        const std::unique_ptr<TResposta> resposta = m_sat->GetResposta();
        TRespostaSat r;
        if (resposta) {
            r.CodigoDeRetorno = resposta->CodigoDeRetorno();
            r.MensagemRetorno = resposta->MensagemRetorno();
        }
        return r;
    }

private:
    ISat m_sat;
};

} // namespace USatFactory

void TSatFactory::RegistrarDriver(int aEquipamento, TCriarDriver aCriar)
{
    USatFactory::Drivers().insert(aEquipamento, std::move(aCriar));
}

void TSatFactory::RemoverDriver(int aEquipamento)
{
    USatFactory::Drivers().remove(aEquipamento);
}

ISat TSatFactory::GetTSat(TConexao *aConexao)
{
    try {
        ConfigSAT::TSatConfig &cfg = *TConfigSATBlo::GetInstance(aConexao)->Sat();
        const int equipamento = cfg.EquipamentoSAT();
        if (equipamento == 0) {
            return {};
        }
        if (equipamento != 1 && equipamento != 2) {
            throw Exception(QStringLiteral("Equipamento SAT %1 desconhecido: informe 0 (nenhum), 1 (SAT) ou 2 (MFe).")
                                .arg(equipamento));
        }
        const auto driver = USatFactory::Drivers().constFind(equipamento);
        if (driver == USatFactory::Drivers().constEnd() || !*driver) {
            throw Exception(equipamento == 1 ? QStringLiteral("O driver do SAT não está disponível nesta instalação.")
                                             : QStringLiteral("O driver do MFe não está disponível nesta instalação."));
        }
        ISat sat = (*driver)();
        if (!sat) {
            throw Exception(QStringLiteral("O driver do equipamento SAT não foi criado."));
        }
        const std::unique_ptr<TConfigSat> configSat = USatFactory::ConfigSat(cfg);
        const std::unique_ptr<TConfigRede> configRede = USatFactory::ConfigRede(*cfg.Rede());
        TConfigImpressao configImpressao;
        configImpressao.ImprimeQRCode = true;
        configImpressao.ImprimeEmUmaLinha = cfg.Impressao()->ImprimeEmUmaLinha();
        sat->SetConfigSat(configSat.get());
        sat->SetConfigRede(configRede.get());
        sat->SetConfigImpressao(&configImpressao);
        sat->Iniciar();
        return sat;
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TSatFactory.GetTSat: ") + QString::fromUtf8(e.what()));
    }
}

void RegistrarDriversSat()
{
    TSatFactory::RegistrarDriver(1, [] { return TSatACBr::GetInstance(); });
    TSatFactory::RegistrarDriver(2, [] { return TSatIntegrador::GetInstance(); });
}

int NovaSessaoCFe(TConexao &conexao, const QString &equipamento)
{
    TUnidadeTrabalho unidade(conexao);
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("INSERT INTO sessoes_cfe (equipamento, dtHora) VALUES (:equipamento, :agora)"));
    q.bindValue(QStringLiteral(":equipamento"), equipamento.left(60));
    q.bindValue(QStringLiteral(":agora"), QDateTime::currentDateTime());
    if (!q.exec()) {
        throw Exception(QStringLiteral("Não foi possível obter o número da sessão do SAT: ") + q.lastError().text());
    }
    const qint64 id = q.lastInsertId().toLongLong();
    if (id <= 0) {
        throw Exception(QStringLiteral("Não foi possível obter o número da sessão do SAT."));
    }
    // The key is never handed twice; the device takes six digits, so the sequence goes round.
    unidade.Confirmar();
    return int((id - 1) % 999999) + 1;
}

void InstalarFabricaSat()
{
    FabricaSat = [](TConexao &conexao) -> std::unique_ptr<ISatAtual> {
        // Every session of this process from the database's sequence, named after the device
        // once it is known (the start's own status query goes before that).
        auto equipamento = std::make_shared<QString>();
        TSat::SetGeradorSessao([&conexao, equipamento] { return NovaSessaoCFe(conexao, *equipamento); });
        ISat sat;
        try {
            sat = TSatFactory::GetTSat(&conexao);
        } catch (...) {
            TSat::SetGeradorSessao({});
            throw;
        }
        if (!sat) {
            TSat::SetGeradorSessao({});
            return nullptr;
        }
        *equipamento = sat->IdentificacaoEquipamento();
        return std::make_unique<USatFactory::TSatAtual>(std::move(sat));
    };
}

ISat GetSatAtual()
{
    const auto *atual = dynamic_cast<const USatFactory::TSatAtual *>(SatAtual);
    return atual ? atual->Sat() : ISat();
}
